// The command menu's fuzzy score, answering exactly as its own default filter does; the memo is a
// numeric table stamped per call instead of an object keyed by strings, and a text lacking one of the
// search's letters scores 0 without the recursion (every letter of the search must be matched somewhere).

const continueMatch = 1
const spaceWordJump = 0.9
const nonSpaceWordJump = 0.8
const characterJump = 0.17
const transpositionPenalty = 0.1
const skippedPenalty = 0.999
const caseMismatch = 0.9999
const incompleteMatch = 0.99
const gapsRegexp = /[\\/_+.#"@[({&]/
const countGapsRegexp = /[\\/_+.#"@[({&]/g
const spaceRegexp = /[\s-]/
const countSpaceRegexp = /[\s-]/g

let stamps = new Int32Array(0)
let scores = new Float64Array(0)
let stamp = 0

function score(text: string, search: string, lowerText: string, lowerSearch: string, width: number, textIndex: number, searchIndex: number): number {
  if (searchIndex === search.length) return textIndex === text.length ? continueMatch : incompleteMatch
  const slot = textIndex * width + searchIndex
  if (stamps[slot] === stamp) return scores[slot]
  const letter = lowerSearch.charAt(searchIndex)
  let index = lowerText.indexOf(letter, textIndex)
  let best = 0
  while (index >= 0) {
    let current = score(text, search, lowerText, lowerSearch, width, index + 1, searchIndex + 1)
    if (current > best) {
      if (index === textIndex) {
        current *= continueMatch
      } else if (gapsRegexp.test(text.charAt(index - 1))) {
        current *= nonSpaceWordJump
        const gaps = text.slice(textIndex, index - 1).match(countGapsRegexp)
        if (gaps && textIndex > 0) current *= Math.pow(skippedPenalty, gaps.length)
      } else if (spaceRegexp.test(text.charAt(index - 1))) {
        current *= spaceWordJump
        const spaces = text.slice(textIndex, index - 1).match(countSpaceRegexp)
        if (spaces && textIndex > 0) current *= Math.pow(skippedPenalty, spaces.length)
      } else {
        current *= characterJump
        if (textIndex > 0) current *= Math.pow(skippedPenalty, index - textIndex)
      }
      if (text.charAt(index) !== search.charAt(searchIndex)) current *= caseMismatch
    }
    if (
      (current < transpositionPenalty && lowerText.charAt(index - 1) === lowerSearch.charAt(searchIndex + 1)) ||
      (lowerSearch.charAt(searchIndex + 1) === lowerSearch.charAt(searchIndex) && lowerText.charAt(index - 1) !== lowerSearch.charAt(searchIndex))
    ) {
      const transposed = score(text, search, lowerText, lowerSearch, width, index + 1, searchIndex + 2)
      if (transposed * transpositionPenalty > current) current = transposed * transpositionPenalty
    }
    if (current > best) best = current
    index = lowerText.indexOf(letter, index + 1)
  }
  stamps[slot] = stamp
  scores[slot] = best
  return best
}

const formatInput = (text: string) => text.toLowerCase().replace(countSpaceRegexp, ' ')

/** The score of `value` (with its keywords) against `search`, 0 to 1, equal to the command menu's default filter. */
export function commandScore(value: string, search: string, keywords?: string[]): number {
  const text = keywords && keywords.length > 0 ? `${value + ' ' + keywords.join(' ')}` : value
  const lowerText = formatInput(text)
  const lowerSearch = formatInput(search)
  for (let i = 0; i < lowerSearch.length; i++) {
    if (lowerText.indexOf(lowerSearch.charAt(i)) < 0) return 0
  }
  // Rows for every text position the recursion can reach, columns for every search position and one beyond.
  const width = search.length + 2
  const size = (Math.max(text.length, lowerText.length) + 2) * width
  if (stamps.length < size) {
    stamps = new Int32Array(Math.max(size, stamps.length * 2))
    scores = new Float64Array(stamps.length)
    stamp = 0
  }
  stamp += 1
  if (stamp === 0x7fffffff) {
    stamps.fill(0)
    stamp = 1
  }
  return score(text, search, lowerText, lowerSearch, width, 0, 0)
}
