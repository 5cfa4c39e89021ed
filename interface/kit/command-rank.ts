// Which entries of a command list show for a search, and in what order: an empty search shows every
// group (empty ones too) and separator as given; otherwise an entry shows when it scores above 0, entries
// sort by score within their group (ties keep the given order), groups without a match and separators go,
// and the groups left sort by their best score (ties keep the given order). Within a group this is the
// command menu's own order; the menu means to sort groups that way too but never moves them.
import { commandScore } from './command-score'

export type CommandScorer = (value: string, search: string, keywords?: string[]) => number

export interface CommandEntry {
  value: string
  keywords?: readonly string[]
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

/** The sections and entries shown for `search`, in order. */
export function rankCommands<T extends CommandEntry>(sections: readonly CommandSection<T>[], search: string, score: CommandScorer = commandScore): Ranking<T> {
  const ranked: RankedSection<T>[] = []
  if (!search) {
    sections.forEach((section, at) => {
      ranked.push(section.kind === 'group' ? { kind: 'group', section: at, heading: section.heading, items: section.items.map((entry, index) => ({ entry, section: at, index })) } : { kind: 'separator', section: at })
    })
  } else {
    const best: number[] = []
    sections.forEach((section, at) => {
      if (section.kind !== 'group') return
      const scores = new Float64Array(section.items.length)
      const shown: number[] = []
      section.items.forEach((entry, index) => {
        scores[index] = scoreOf(entry, search, score)
        if (scores[index] > 0) shown.push(index)
      })
      if (shown.length === 0) return
      // Equal scores keep the given order, as the menu's stable sort keeps them.
      shown.sort((a, b) => scores[b] - scores[a] || a - b)
      best.push(scores[shown[0]])
      ranked.push({ kind: 'group', section: at, heading: section.heading, items: shown.map((index) => ({ entry: section.items[index], section: at, index })) })
    })
    // Only groups are left, one best score each; equal best scores keep the given order.
    const order = ranked.map((_, at) => at).sort((a, b) => best[b] - best[a] || a - b)
    ranked.splice(0, ranked.length, ...order.map((at) => ranked[at]))
  }
  const items: RankedItem<T>[] = []
  for (const section of ranked) if (section.kind === 'group') for (const item of section.items) items.push(item)
  return { sections: ranked, items }
}
