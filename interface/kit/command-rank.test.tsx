// @vitest-environment jsdom
import { Command } from 'cmdk'
import { beforeAll, describe, expect, it } from 'vitest'
import { commandScore } from './command-score'
import { rankCommands, type CommandEntry, type CommandSection } from './command-rank'
import { mount } from './testing/mount'

// A small seeded generator, so a failure names a case that comes back on the next run.
function random(seed: number) {
  let state = seed >>> 0
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0
    return state / 0x1_0000_0000
  }
}

const words = ['Design', 'design', 'opg', 'Opg 12', 'fase', 'milepæl', 'Projekt 3', 'skitse', 'data-model', 'test', 'ba', 'ab', 'plan', 'x/y', ' review ']

interface Entry extends CommandEntry {
  keywords?: string[]
}

// Texts from few words, so equal scores (and so the order of ties) come up often; a number keeps each value apart.
function sectionsFor(next: () => number, serial: { n: number }): CommandSection<Entry>[] {
  const group = (heading: string, most: number): CommandSection<Entry> => ({
    kind: 'group',
    heading,
    items: Array.from({ length: Math.floor(next() * (most + 1)) }, () => {
      const parts = Array.from({ length: 1 + Math.floor(next() * 3) }, () => words[Math.floor(next() * words.length)])
      const value = `${parts.join(next() < 0.2 ? '-' : ' ')} ${next() < 0.5 ? '#' : 'k'}${serial.n++}`
      return next() < 0.15 ? { value, keywords: [words[Math.floor(next() * words.length)]] } : { value }
    }),
  })
  return [group('Handlinger', 5), { kind: 'separator' }, group('Projekter', 5), group('Opgaver', 14)]
}

function searchFor(sections: CommandSection<Entry>[], next: () => number): string {
  const roll = next()
  if (roll < 0.08) return ''
  if (roll < 0.12) return ' '
  if (roll < 0.25) return 'qzjxv'.slice(0, 1 + Math.floor(next() * 3))
  const values = sections.flatMap((section) => (section.kind === 'group' ? section.items.map((entry) => entry.value) : []))
  const source = values.length > 0 ? values[Math.floor(next() * values.length)] : 'design'
  const from = Math.floor(next() * source.length)
  let search = source.slice(from, from + 1 + Math.floor(next() * 6)).split('')
  if (next() < 0.3 && search.length > 2) {
    const at = Math.floor(next() * (search.length - 1))
    ;[search[at], search[at + 1]] = [search[at + 1], search[at]]
  }
  if (next() < 0.3) search = search.filter(() => next() > 0.25)
  const joined = search.join('') || 'd'
  return next() < 0.3 ? joined.toUpperCase() : joined
}

type Shown = string[]

interface Case {
  sections: CommandSection<Entry>[]
  search: string
}

function Menu({ sections, search }: Case) {
  return (
    <Command>
      <Command.Input value={search} onValueChange={() => {}} />
      <Command.List>
        <Command.Empty>none</Command.Empty>
        {sections.map((section, at) =>
          section.kind === 'separator' ? (
            <Command.Separator key={at} />
          ) : (
            <Command.Group key={at} heading={section.heading}>
              {section.items.map((entry, i) => (
                <Command.Item key={i} value={entry.value} keywords={entry.keywords}>
                  {entry.value}
                </Command.Item>
              ))}
            </Command.Group>
          ),
        )}
      </Command.List>
    </Command>
  )
}

// The command menu itself, with its own scorer, opened on each case's search (many menus side by side, each
// new, as the order of equal scores depends on what a menu showed before): what each shows, in order, and highlights.
function shownByMenus(cases: Case[]): { shown: Shown; highlighted: string | null }[] {
  const view = mount(
    <>
      {cases.map((one, at) => (
        <div key={at}>
          <Menu {...one} />
        </div>
      ))}
    </>,
  )
  const results = [...view.host.children].map((menu) => {
    const shown: Shown = []
    for (const child of menu.querySelector('[cmdk-list-sizer]')!.children) {
      if (child.hasAttribute('cmdk-empty')) shown.push('(empty)')
      else if (child.hasAttribute('cmdk-separator')) shown.push('(separator)')
      else if (child.hasAttribute('cmdk-group') && !child.hasAttribute('hidden')) {
        shown.push(`[${child.querySelector('[cmdk-group-heading]')!.textContent}]`)
        for (const item of child.querySelectorAll('[cmdk-item]')) shown.push(item.getAttribute('data-value')!)
      }
    }
    const highlighted = menu.querySelector('[cmdk-item][aria-selected=true]')?.getAttribute('data-value') ?? null
    return { shown, highlighted }
  })
  view.unmount()
  return results
}

const shownByMenu = (sections: CommandSection<Entry>[], search: string) => shownByMenus([{ sections, search }])[0]

// The menu's groups moved into the order of their best entry (each group's first, as the menu sorts within it); ties stay.
function groupsByBestScore(menu: { shown: Shown; highlighted: string | null }, sections: CommandSection<Entry>[], search: string) {
  if (!search || menu.shown[0] === '(empty)') return menu
  const entries = new Map(sections.flatMap((section) => (section.kind === 'group' ? section.items.map((entry) => [entry.value.trim(), entry] as const) : [])))
  const groups: Shown[] = []
  for (const line of menu.shown) {
    if (line.startsWith('[')) groups.push([line])
    else groups.at(-1)!.push(line)
  }
  const best = (group: Shown) => {
    const entry = entries.get(group[1])!
    return commandScore(entry.value.trim(), search, entry.keywords?.map((word) => word.trim()) ?? [])
  }
  const ordered = groups.map((group, at) => ({ group, at, best: best(group) })).sort((a, b) => b.best - a.best || a.at - b.at)
  const shown = ordered.flatMap((one) => one.group)
  return { shown, highlighted: shown[1] ?? null }
}

function shownByRanking(sections: CommandSection<Entry>[], search: string): { shown: Shown; highlighted: string | null } {
  const ranking = rankCommands(sections, search)
  const shown: Shown = ranking.items.length === 0 ? ['(empty)'] : []
  for (const section of ranking.sections) {
    if (section.kind === 'separator') shown.push('(separator)')
    else shown.push(`[${section.heading}]`, ...section.items.map((item) => item.entry.value.trim()))
  }
  return { shown, highlighted: ranking.items[0]?.entry.value.trim() ?? null }
}

describe('rankCommands', () => {
  beforeAll(() => {
    // The menu observes its list's size and scrolls its highlight into view; neither exists here.
    ;(globalThis as { ResizeObserver?: unknown }).ResizeObserver ??= class {
      observe() {}
      unobserve() {}
      disconnect() {}
    }
    ;(Element.prototype as { scrollIntoView?: unknown }).scrollIntoView ??= () => {}
  })

  it('shows the entries of the command menu in its order within each group, the groups sorted by their best score, and highlights the first', () => {
    const next = random(20261214)
    const serial = { n: 0 }
    let outranked = 0
    let ties = 0
    let hiddenGroups = 0
    const cases: Case[] = []
    for (let i = 0; i < 2000; i++) {
      const sections = sectionsFor(next, serial)
      cases.push({ sections, search: searchFor(sections, next) })
    }
    for (let from = 0; from < cases.length; from += 100) {
      const batch = cases.slice(from, from + 100)
      shownByMenus(batch).forEach((menu, at) => {
        const { sections, search } = batch[at]
        const expected = groupsByBestScore(menu, sections, search)
        const actual = shownByRanking(sections, search)
        if (JSON.stringify(actual) !== JSON.stringify(expected)) expect({ sections, search, ...actual }).toEqual({ sections, search, ...expected })
      })
    }
    for (const { sections, search } of cases) {
      // What the cases exercised: a later group with a better entry than an earlier one, equal scores, groups left out.
      const ranking = rankCommands(sections, search)
      const items = ranking.items
      const scores = items.map((item) => commandScore(item.entry.value, search, item.entry.keywords))
      const given = ranking.sections.map((section) => section.section)
      if (search && given.some((section, at) => at > 0 && section < given[at - 1])) outranked++
      if (search && scores.some((score, at) => at > 0 && score === scores[at - 1] && items[at].section === items[at - 1].section)) ties++
      if (search && ranking.sections.length > 0 && ranking.sections.length < 3) hiddenGroups++
    }
    expect(outranked).toBeGreaterThan(100)
    expect(ties).toBeGreaterThan(100)
    expect(hiddenGroups).toBeGreaterThan(100)
  }, 600_000)

  it('an empty search shows every group, empty ones too, and the separators, as given', () => {
    const sections: CommandSection<Entry>[] = [
      { kind: 'group', heading: 'A', items: [{ value: 'b' }, { value: 'a' }] },
      { kind: 'separator' },
      { kind: 'group', heading: 'B', items: [] },
    ]
    expect(shownByRanking(sections, '')).toEqual(shownByMenu(sections, ''))
    expect(shownByRanking(sections, '').shown).toEqual(['[A]', 'b', 'a', '(separator)', '[B]'])
  })

  // Scores made up per value, so each case says exactly which group has the better entry.
  const scorer = (table: Record<string, number>) => (value: string) => table[value] ?? 0
  it.each<{ name: string; scores: Record<string, number>; order: string[] }>([
    { name: 'a later group with a better entry comes first', scores: { a1: 0.5, b1: 0.9 }, order: ['[B]', 'b1', '[A]', 'a1'] },
    { name: 'equal best scores keep the given order', scores: { a1: 0.7, b1: 0.7, c1: 0.7 }, order: ['[A]', 'a1', '[B]', 'b1', '[C]', 'c1'] },
    { name: 'the best entry counts, not the first or the sum', scores: { a1: 0.6, a2: 0.6, b1: 0.1, b2: 0.8, c1: 0.7 }, order: ['[B]', 'b2', 'b1', '[C]', 'c1', '[A]', 'a1', 'a2'] },
    { name: 'a group without a match goes, the others still sort', scores: { b1: 0.2, c1: 0.4 }, order: ['[C]', 'c1', '[B]', 'b1'] },
  ])('groups by their best score: $name', ({ scores, order }) => {
    const sections: CommandSection<Entry>[] = [
      { kind: 'group', heading: 'A', items: [{ value: 'a1' }, { value: 'a2' }] },
      { kind: 'separator' },
      { kind: 'group', heading: 'B', items: [{ value: 'b1' }, { value: 'b2' }] },
      { kind: 'group', heading: 'C', items: [{ value: 'c1' }] },
    ]
    const ranking = rankCommands(sections, 'x', scorer(scores))
    const shown = ranking.sections.flatMap((section) => (section.kind === 'group' ? [`[${section.heading}]`, ...section.items.map((item) => item.entry.value)] : ['(separator)']))
    expect(shown).toEqual(order)
    expect(ranking.items[0].entry.value).toBe(order[1])
  })
})

describe('rankCommands with names', () => {
  // Thirty projects stored newest first, each searched by the palette's text for a project; ids without digits.
  const letters = 'abcdefghijklmnopqrstuvwxyzABCD'
  const projects: Entry[] = Array.from({ length: 30 }, (_, at) => {
    const name = `Projekt ${30 - at}`
    return { value: `projekt ${name} p-${letters[at]}`, name }
  })
  const sections: CommandSection<Entry>[] = [
    { kind: 'group', heading: 'Handlinger', items: [{ value: 'Nyt projekt', name: 'Nyt projekt' }, { value: 'Ny opgave N', name: 'Ny opgave' }] },
    { kind: 'separator' },
    { kind: 'group', heading: 'Projekter', items: projects },
  ]
  const unnamed: CommandSection<Entry>[] = sections.map((section) =>
    section.kind === 'group' ? { ...section, items: section.items.map(({ value }) => ({ value })) } : section,
  )
  const valuesOf = (ranking: ReturnType<typeof rankCommands<Entry>>) => ranking.items.map((item) => item.entry.value)

  it.each<{ search: string; first: string }>([
    { search: 'Projekt 1', first: 'Projekt 1' },
    { search: 'projekt 1', first: 'Projekt 1' },
    { search: 'PROJEKT 2', first: 'Projekt 2' },
    { search: 'Projekt 3', first: 'Projekt 3' },
    { search: ' Projekt 1 ', first: 'Projekt 1' },
    { search: 'Nyt projekt', first: 'Nyt projekt' },
    // No name is the search: the stored order decides among equal scores, as before.
    { search: 'Projekt', first: 'Projekt 30' },
    { search: 'jekt 1', first: 'Projekt 19' },
  ])('"$search" puts $first first; every other entry keeps its place', ({ search, first }) => {
    const ranking = rankCommands(sections, search)
    expect(ranking.items[0].entry.name).toBe(first)
    // The same ranking as without names, but for the exact name moved to the head of the entries that score as it does.
    const before = valuesOf(rankCommands(unnamed, search))
    const exact = ranking.items.find((item) => item.entry.name?.toLowerCase() === search.trim().toLowerCase())?.entry.value
    if (exact === undefined) expect(valuesOf(ranking)).toEqual(before)
    else {
      const scoreOf = (value: string) => commandScore(value, search, [])
      const rest = before.filter((value) => value !== exact)
      const head = rest.findIndex((value) => scoreOf(value) <= scoreOf(exact))
      rest.splice(head < 0 ? rest.length : head, 0, exact)
      expect(valuesOf(ranking)).toEqual(rest)
    }
  })

  // Scores made up per value: the exact name wins only a tie, within its group and between groups.
  const scorer = (table: Record<string, number>) => (value: string) => table[value] ?? 0
  it.each<{ name: string; scores: Record<string, number>; order: string[] }>([
    { name: 'a better score beats an exact name', scores: { 'a x2': 0.9, 'a x': 0.5 }, order: ['a x2', 'a x'] },
    { name: 'an exact name leads a tie in its group', scores: { 'a x2': 0.7, 'a x': 0.7 }, order: ['a x', 'a x2'] },
    { name: 'a group led by an exact name leads a tie of groups', scores: { 'a x2': 0.7, 'b x': 0.7 }, order: ['b x', 'a x2'] },
    { name: 'a group with a better best stays first', scores: { 'a x2': 0.8, 'b x': 0.7 }, order: ['a x2', 'b x'] },
  ])('$name', ({ scores, order }) => {
    const made: CommandSection<Entry>[] = [
      { kind: 'group', heading: 'A', items: [{ value: 'a x2', name: 'X2' }, { value: 'a x', name: 'X' }] },
      { kind: 'group', heading: 'B', items: [{ value: 'b x', name: 'x' }] },
    ]
    expect(valuesOf(rankCommands(made, 'x', scorer(scores)))).toEqual(order)
  })
})
