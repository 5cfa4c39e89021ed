/**
 * The entry an arrow, Home or End key moves to among `count` entries from `current` (-1 for none, where an arrow
 * goes to the first). Arrows wrap round with `wrap`, else stop at the ends; other keys, and an empty list, give null.
 */
export function nextIndex(key: string, current: number, count: number, wrap: boolean): number | null {
  if (count === 0) return null
  switch (key) {
    case 'ArrowDown':
      if (current < 0) return 0
      return wrap ? (current + 1) % count : Math.min(count - 1, current + 1)
    case 'ArrowUp':
      if (current < 0) return 0
      return wrap ? (current - 1 + count) % count : Math.max(0, current - 1)
    case 'Home':
      return 0
    case 'End':
      return count - 1
    default:
      return null
  }
}

/** The next entry after `after`, wrapping round to it, whose text starts with what was typed, in any letter case. */
export function typeAhead(texts: readonly string[], typed: string, after = -1): number | null {
  if (!typed) return null
  const count = texts.length
  const needle = typed.toLowerCase()
  for (let step = 1; step <= count; step++) {
    const index = (after + step) % count
    if (texts[index].toLowerCase().startsWith(needle)) return index
  }
  return null
}
