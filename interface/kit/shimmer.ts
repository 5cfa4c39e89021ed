/** Width of the shimmer's bright band on either side of the centre, in px. */
export function shimmerSpread(text: string, perCharacter: number): string {
  return `${[...text].length * perCharacter}px`
}
