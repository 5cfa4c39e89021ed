// Which entries of a command list show for a search, and in what order: an empty search shows every
// group (empty ones too) and separator as given; otherwise an entry shows when it scores above 0, entries
// sort by score within their group (ties keep the given order), groups without a match and separators go,
// and the groups left sort by their best score (ties keep the given order). Within a group this is the
// command menu's own order; the menu means to sort groups that way too but never moves them. One rule of
// our own on top: among equal scores, an entry whose name is the search itself comes first.
import { commandScore } from './command-score'

export type CommandScorer = (value: string, search: string, keywords?: string[]) => number

export interface CommandEntry {
  value: string
  keywords?: readonly string[]
  /** The name the entry shows: a search equal to it, ignoring case, puts the entry first among equal scores. */
  name?: string
}

export type CommandSection<T extends CommandEntry> = { kind: 'group'; heading: string; items: readonly T[] } | { kind: 'separator' }

export interface RankedItem<T> {
  entry: T
  /** Where the entry's section stands among the sections given. */
  section: number
  /** Where the entry stands in its section as given. */
  index: number
}

export type RankedSection<T> = { kind: 'group'; section: number; heading: string; items: RankedItem<T>[] } | { kind: 'separator'; section: number }

export interface Ranking<T> {
  sections: RankedSection<T>[]
  /** Every shown entry in the order drawn, the first one highlighted. */
  items: RankedItem<T>[]
}

// The menu trims values and keywords before scoring them, and scores an empty value 0.
function scoreOf<T extends CommandEntry>(entry: T, search: string, score: CommandScorer): number {
  const value = entry.value.trim()
  if (!value) return 0
  return score(value, search, entry.keywords ? entry.keywords.map((word) => word.trim()) : [])
}

// An exact name and a longer one that begins with it can score the same.
const namedExactly = (entry: CommandEntry, wanted: string) => (entry.name !== undefined && entry.name.trim().toLowerCase() === wanted ? 1 : 0)

/** The sections and entries shown for `search`, in order. */
export function rankCommands<T extends CommandEntry>(sections: readonly CommandSection<T>[], search: string, score: CommandScorer = commandScore): Ranking<T> {
  const ranked: RankedSection<T>[] = []
  if (!search) {
    sections.forEach((section, at) => {
      ranked.push(section.kind === 'group' ? { kind: 'group', section: at, heading: section.heading, items: section.items.map((entry, index) => ({ entry, section: at, index })) } : { kind: 'separator', section: at })
    })
  } else {
    const best: number[] = []
    const bestExact: number[] = []
    const wanted = search.trim().toLowerCase()
    sections.forEach((section, at) => {
      if (section.kind !== 'group') return
      const scores = new Float64Array(section.items.length)
      const exact = new Uint8Array(section.items.length)
      const shown: number[] = []
      section.items.forEach((entry, index) => {
        scores[index] = scoreOf(entry, search, score)
        if (scores[index] > 0) {
          shown.push(index)
          exact[index] = namedExactly(entry, wanted)
        }
      })
      if (shown.length === 0) return
      // Equal scores keep the given order, as the menu's stable sort keeps them, after an exact name.
      shown.sort((a, b) => scores[b] - scores[a] || exact[b] - exact[a] || a - b)
      best.push(scores[shown[0]])
      bestExact.push(exact[shown[0]])
      ranked.push({ kind: 'group', section: at, heading: section.heading, items: shown.map((index) => ({ entry: section.items[index], section: at, index })) })
    })
    // Only groups are left, one best score each; equal best scores keep the given order, after a group led by an exact name.
    const order = ranked.map((_, at) => at).sort((a, b) => best[b] - best[a] || bestExact[b] - bestExact[a] || a - b)
    ranked.splice(0, ranked.length, ...order.map((at) => ranked[at]))
  }
  const items: RankedItem<T>[] = []
  for (const section of ranked) if (section.kind === 'group') for (const item of section.items) items.push(item)
  return { sections: ranked, items }
}
