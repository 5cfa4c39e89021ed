// The command menu's fuzzy score, answering exactly as its own default filter does, with the same
// multiplications in the same order; the memo is a numeric table stamped per call instead of an object
// keyed by strings, a text lacking one of the search's letters scores 0 without the recursion (every
// letter of the search must be matched somewhere), and the character classes and the counts of gaps
// and spaces a jump passes are read from tables made once per text instead of expressions and slices.

const continueMatch = 1
const spaceWordJump = 0.9
const nonSpaceWordJump = 0.8
const characterJump = 0.17
const transpositionPenalty = 0.1
const skippedPenalty = 0.999
const caseMismatch = 0.9999
const incompleteMatch = 0.99
const gapsRegexp = /[\\/_+.#"@[({&]/
const spaceRegexp = /[\s-]/
const countSpaceRegexp = /[\s-]/g

let stamps = new Int32Array(0)
let scores = new Float64Array(0)
let stamp = 0
// skippedPenalty to the power n, as Math.pow gives it, by n.
const skipped: number[] = []
const skippedBy = (count: number) => skipped[count] ?? (skipped[count] = Math.pow(skippedPenalty, count))

/**
 * A text made ready for scoring: its lower-case, spaced form, which of its characters the scoring treats
 * as word gaps (bit 1) or spaces (bit 2), and running counts of both, so a jump's penalty needs no slicing.
 */
export interface PreparedText {
  text: string
  lower: string
  marks: Uint8Array
  gaps: Int32Array
  spaces: Int32Array
}

// The scoring's character classes for the first 128 codes; others ask the expressions.
const asciiMarks = new Uint8Array(128)
for (let code = 0; code < 128; code++) {
  const letter = String.fromCharCode(code)
  asciiMarks[code] = (gapsRegexp.test(letter) ? 1 : 0) | (spaceRegexp.test(letter) ? 2 : 0)
}

export function prepareText(text: string): PreparedText {
  const lower = formatInput(text)
  // Positions the scoring reads reach one past the longer of the two forms.
  const size = Math.max(text.length, lower.length) + 2
  const marks = new Uint8Array(size)
  const gaps = new Int32Array(size + 1)
  const spaces = new Int32Array(size + 1)
  for (let i = 0; i < size; i++) {
    let mark = 0
    if (i < text.length) {
      const code = text.charCodeAt(i)
      if (code < 128) mark = asciiMarks[code]
      else {
        const letter = text.charAt(i)
        mark = (gapsRegexp.test(letter) ? 1 : 0) | (spaceRegexp.test(letter) ? 2 : 0)
      }
    }
    marks[i] = mark
    gaps[i + 1] = gaps[i] + (mark & 1)
    spaces[i + 1] = spaces[i] + (mark >> 1)
  }
  return { text, lower, marks, gaps, spaces }
}

// The text and search of the scoring under way, read by the recursion (which never runs two at once).
let text = ''
let lower = ''
let marks: Uint8Array = new Uint8Array(0)
let gapCounts: Int32Array = new Int32Array(0)
let spaceCounts: Int32Array = new Int32Array(0)
let search = ''
let lowerSearch = ''
let width = 0

function score(textIndex: number, searchIndex: number): number {
  if (searchIndex === search.length) return textIndex === text.length ? continueMatch : incompleteMatch
  const slot = textIndex * width + searchIndex
  if (stamps[slot] === stamp) return scores[slot]
  const letter = lowerSearch.charAt(searchIndex)
  let index = lower.indexOf(letter, textIndex)
  let best = 0
  while (index >= 0) {
    // A match here scores at most its jump's factor (every score is at most 1), or through a transposition
    // at most its penalty (below every factor): when the best so far reaches that, the match is passed over.
    const most = index === textIndex ? continueMatch : marks[index - 1] & 1 ? nonSpaceWordJump : marks[index - 1] & 2 ? spaceWordJump : characterJump
    if (best >= most) {
      index = lower.indexOf(letter, index + 1)
      continue
    }
    let current = score(index + 1, searchIndex + 1)
    if (current > best) {
      if (index === textIndex) {
        current *= continueMatch
      } else if (marks[index - 1] & 1) {
        current *= nonSpaceWordJump
        // The gaps in text[textIndex, index - 1), as the expression would count them.
        const gaps = gapCounts[index - 1] - gapCounts[textIndex]
        if (gaps > 0 && textIndex > 0) current *= skippedBy(gaps)
      } else if (marks[index - 1] & 2) {
        current *= spaceWordJump
        const spaces = spaceCounts[index - 1] - spaceCounts[textIndex]
        if (spaces > 0 && textIndex > 0) current *= skippedBy(spaces)
      } else {
        current *= characterJump
        if (textIndex > 0) current *= skippedBy(index - textIndex)
      }
      if (text.charAt(index) !== search.charAt(searchIndex)) current *= caseMismatch
    }
    if (
      (current < transpositionPenalty && lower.charAt(index - 1) === lowerSearch.charAt(searchIndex + 1)) ||
      (lowerSearch.charAt(searchIndex + 1) === lowerSearch.charAt(searchIndex) && lower.charAt(index - 1) !== lowerSearch.charAt(searchIndex))
    ) {
      const transposed = score(index + 1, searchIndex + 2)
      if (transposed * transpositionPenalty > current) current = transposed * transpositionPenalty
    }
    if (current > best) best = current
    index = lower.indexOf(letter, index + 1)
  }
  stamps[slot] = stamp
  scores[slot] = best
  return best
}

function formatInput(text: string): string {
  return text.toLowerCase().replace(countSpaceRegexp, ' ')
}

/** The score of a prepared text against `search`, 0 to 1, equal to the command menu's default filter. */
export function scorePrepared(prepared: PreparedText, query: string): number {
  const lowerQuery = formatInput(query)
  for (let i = 0; i < lowerQuery.length; i++) {
    if (prepared.lower.indexOf(lowerQuery.charAt(i)) < 0) return 0
  }
  text = prepared.text
  lower = prepared.lower
  marks = prepared.marks
  gapCounts = prepared.gaps
  spaceCounts = prepared.spaces
  search = query
  lowerSearch = lowerQuery
  // Rows for every text position the recursion can reach, columns for every search position and one beyond.
  width = search.length + 2
  const size = (Math.max(text.length, lower.length) + 2) * width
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
  return score(0, 0)
}

const joined = (value: string, keywords?: readonly string[]) => (keywords && keywords.length > 0 ? `${value + ' ' + keywords.join(' ')}` : value)

/** The score of `value` (with its keywords) against `search`, 0 to 1, equal to the command menu's default filter. */
export function commandScore(value: string, search: string, keywords?: readonly string[]): number {
  return scorePrepared(prepareText(joined(value, keywords)), search)
}

/** `commandScore` with each text made ready once; `prepare` readies a text ahead of the first search. */
export interface PreparedScorer {
  (value: string, search: string, keywords?: readonly string[]): number
  prepare(value: string, keywords?: readonly string[]): void
}

/** A `PreparedScorer` for a list scored again at every key; it keeps every text it has seen, so keep one per opening of a list. */
export function preparedScorer(): PreparedScorer {
  const prepared = new Map<string, PreparedText>()
  const ready = (value: string, keywords?: readonly string[]) => {
    const text = joined(value, keywords)
    let found = prepared.get(text)
    if (!found) prepared.set(text, (found = prepareText(text)))
    return found
  }
  const score = (value: string, search: string, keywords?: readonly string[]) => scorePrepared(ready(value, keywords), search)
  return Object.assign(score, { prepare: (value: string, keywords?: readonly string[]) => void ready(value, keywords) })
}
