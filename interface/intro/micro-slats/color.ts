export type Rgba = [number, number, number, number]

export const fallbackColors = {
  color: [0.66, 0.33, 0.97, 1] as Rgba,
  glintColor: [1, 1, 1, 1] as Rgba,
  backgroundColor: [0, 0, 0, 1] as Rgba,
}

/** A CSS colour as four numbers in 0..1, parsed by the 2D canvas; text it cannot parse reads as opaque black. */
export function colorToRgba(text: string, fallback: Rgba): Rgba {
  try {
    const context = document.createElement('canvas').getContext('2d')
    if (!context) return fallback
    context.fillStyle = '#000000'
    context.fillStyle = text
    const parsed = String(context.fillStyle)
    if (parsed.startsWith('#')) {
      const hex = parsed.slice(1, 7)
      return [parseInt(hex.slice(0, 2), 16) / 255, parseInt(hex.slice(2, 4), 16) / 255, parseInt(hex.slice(4, 6), 16) / 255, 1]
    }
    const numbers = parsed.match(/[\d.]+/g) ?? []
    if (numbers.length < 3) return fallback
    return [Number(numbers[0]) / 255, Number(numbers[1]) / 255, Number(numbers[2]) / 255, numbers.length > 3 ? Number(numbers[3]) : 1]
  } catch {
    return fallback
  }
}
