import { useId, useLayoutEffect, useMemo, useRef, useState, type ChangeEvent, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react'
import { SearchIcon } from 'lucide-react'
import { cn } from './cn'
import { CommandHighlight, commandClasses } from './command'
import { rankCommands, type CommandEntry, type CommandScorer, type CommandSection, type RankedItem } from './command-rank'
import { nextIndex } from './list-keys'
import { measuredRows } from './list-window'

export interface CommandWindowProps<T extends CommandEntry> {
  /** Groups and separators in the order shown for an empty search; kept while the search changes. */
  sections: readonly CommandSection<T>[]
  /** The score of an entry against the search; the command menu's default when not given. */
  filter?: CommandScorer
  placeholder?: string
  /** The search field's name for assistive technology; the placeholder when not given. */
  label?: string
  /** The result list's name for assistive technology. */
  listLabel: string
  /** Shown when no entry matches. */
  empty: ReactNode
  renderItem: (entry: T) => ReactNode
  onSelect: (entry: T) => void
  /** Entries of one class are drawn equally tall, so one measured entry stands for the rest of its class. */
  sizeClass?: (entry: T) => string
}

/** One number per entry: its section and its place there. */
const keyOf = (item: RankedItem<unknown>) => item.section * 2 ** 32 + item.index

// Until a row of a class has been measured.
const estimatedRow = 40
const estimatedChrome = 36

const screenReaderOnly: CSSProperties = {
  position: 'absolute',
  width: '1px',
  height: '1px',
  padding: '0',
  margin: '-1px',
  overflow: 'hidden',
  clip: 'rect(0, 0, 0, 0)',
  whiteSpace: 'nowrap',
  borderWidth: '0',
}

interface Highlight {
  key: number
  /** Chosen by the pointer, which never scrolls the list. */
  pointer: boolean
}

interface View {
  top: number
  height: number
}

/**
 * A command menu that ranks its entries itself (the menu's own rules, `rankCommands`) and mounts only the
 * rows in and near the list's view, plus the highlighted one: thousands of entries cost what a screenful does.
 * Keys, roles and attributes are those of the command menu, so its styles and tests read it alike.
 */
export function CommandWindow<T extends CommandEntry>({ sections, filter, placeholder, label, listLabel, empty, renderItem, onSelect, sizeClass }: CommandWindowProps<T>) {
  const [search, setSearch] = useState('')
  const [highlight, setHighlight] = useState<Highlight | null>(null)
  const [view, setView] = useState<View>({ top: 0, height: 300 })
  const [measured, setMeasured] = useState(0)
  const ranking = useMemo(() => rankCommands(sections, search, filter), [sections, search, filter])
  // Heights of rows drawn so far, by section and place there (0 for none yet), and the least of each class for the rest.
  const rowHeights = useRef(new Map<number, Float64Array>())
  const classHeights = useRef(new Map<string, number>())
  // Where each group's rows begin, as last drawn for this ranking.
  const [tops, setTops] = useState<{ ranking: unknown; tops: Map<number, number> }>({ ranking: null, tops: new Map() })
  // The highlighted entry last seen, and whether it is still to be scrolled into view.
  const revealed = useRef<number | null>(null)
  const revealing = useRef(false)
  const rootRef = useRef<HTMLDivElement>(null)
  const inputRef = useRef<HTMLInputElement>(null)
  const listRef = useRef<HTMLDivElement>(null)
  const baseId = useId()
  const listId = `${baseId}list`
  const inputId = `${baseId}input`
  const labelId = `${baseId}label`
  const rowId = (item: RankedItem<T>) => `${baseId}row-${item.section}-${item.index}`
  const classOf = (entry: T) => (sizeClass ? sizeClass(entry) : '')

  const items = ranking.items
  let activeAt = items.length > 0 ? 0 : -1
  if (highlight) {
    const at = items.findIndex((item) => keyOf(item) === highlight.key)
    if (at >= 0) activeAt = at
  }
  const active = activeAt >= 0 ? items[activeAt] : undefined
  const activeKey = active ? keyOf(active) : null

  // Where each row of a group begins within the group's rows, and where they end.
  const offsets = useMemo(
    () =>
      ranking.sections.map((section) => {
        if (section.kind === 'separator') return new Float64Array(1)
        const ends = new Float64Array(section.items.length + 1)
        const drawn = rowHeights.current.get(section.section)
        section.items.forEach((item, i) => {
          ends[i + 1] = ends[i] + (drawn?.[item.index] || classHeights.current.get(classOf(item.entry)) || estimatedRow)
        })
        return ends
      }),
    // `measured` counts the measurements that changed a height, which live in refs; `classOf` reads only the
    // size rule the window was given.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [ranking, measured],
  )
  let estimate = 0
  const layout = ranking.sections.map((section, at) => {
    if (section.kind === 'separator') {
      estimate += 1
      return { section, offsets: offsets[at], top: 0 }
    }
    const top = (tops.ranking === ranking ? tops.tops.get(section.section) : undefined) ?? estimate + estimatedChrome
    estimate = top + offsets[at][offsets[at].length - 1]
    return { section, offsets: offsets[at], top }
  })

  const move = (to: RankedItem<T> | undefined) => {
    if (!to) return
    if (document.activeElement === rootRef.current) inputRef.current?.focus()
    setHighlight({ key: keyOf(to), pointer: false })
  }
  // The first entry of the next (or previous) group that has one; else the neighbouring entry.
  const moveGroup = (step: 1 | -1) => {
    const groups = ranking.sections.filter((section) => section.kind === 'group')
    let at = groups.findIndex((group) => active && group.section === active.section)
    if (at >= 0) {
      for (at += step; at >= 0 && at < groups.length; at += step) {
        const group = groups[at]
        if (group.kind === 'group' && group.items.length > 0) return move(group.items[0])
      }
    }
    move(items[activeAt + step])
  }
  const choose = (item: RankedItem<T>) => {
    setHighlight({ key: keyOf(item), pointer: true })
    onSelect(item.entry)
  }

  // The command menu's keys: arrows (with Meta to the ends, with Alt by group), Ctrl+N/J/P/K, Home, End, Enter.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.defaultPrevented || event.nativeEvent.isComposing || event.keyCode === 229) return
    // Arrows stop at the ends of the list.
    const step = (key: 'ArrowDown' | 'ArrowUp') => {
      const target = nextIndex(key, activeAt, items.length, false)
      if (target !== null && target !== activeAt) move(items[target])
    }
    const next = () => {
      event.preventDefault()
      if (event.metaKey) move(items.at(-1))
      else if (event.altKey) moveGroup(1)
      else step('ArrowDown')
    }
    const previous = () => {
      event.preventDefault()
      if (event.metaKey) move(items[0])
      else if (event.altKey) moveGroup(-1)
      else step('ArrowUp')
    }
    switch (event.key) {
      case 'n':
      case 'j':
        if (event.ctrlKey) next()
        return
      case 'ArrowDown':
        return next()
      case 'p':
      case 'k':
        if (event.ctrlKey) previous()
        return
      case 'ArrowUp':
        return previous()
      case 'Home':
        event.preventDefault()
        return move(items[0])
      case 'End':
        event.preventDefault()
        return move(items.at(-1))
      case 'Enter':
        event.preventDefault()
        if (active) choose(active)
        return
    }
  }

  const onSearch = (event: ChangeEvent<HTMLInputElement>) => {
    setSearch(event.target.value)
    // A new search highlights its first entry.
    setHighlight(null)
  }

  const syncView = () => {
    const list = listRef.current
    if (list && (list.scrollTop !== view.top || list.clientHeight !== view.height)) setView({ top: list.scrollTop, height: list.clientHeight })
  }

  // After each drawing: learn the heights of the rows drawn and where the groups begin, follow the list's
  // scroll, then bring a newly highlighted entry into view (its group's heading too when it leads the group).
  // Each step sets state only when what it measured changed, so the chain settles.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const list = listRef.current
    if (!list) return
    let changed = false
    for (const row of list.querySelectorAll<HTMLElement>('[cmdk-item][data-row]')) {
      const section = Number(row.dataset.section)
      const index = Number(row.dataset.index)
      const size = row.dataset.size ?? ''
      const height = row.offsetHeight
      let heights = rowHeights.current.get(section)
      if (!heights) {
        const given = sections[section]
        rowHeights.current.set(section, (heights = new Float64Array(given.kind === 'group' ? given.items.length : 0)))
      }
      if (heights[index] !== height) {
        heights[index] = height
        changed = true
      }
      const least = classHeights.current.get(size)
      if (least === undefined || height < least) {
        classHeights.current.set(size, height)
        changed = true
      }
    }
    const drawnTops = new Map<number, number>()
    let moved = tops.ranking !== ranking
    for (const rows of list.querySelectorAll<HTMLElement>('[cmdk-group-items][data-section]')) {
      const section = Number(rows.dataset.section)
      drawnTops.set(section, rows.offsetTop)
      if (tops.tops.get(section) !== rows.offsetTop) moved = true
    }
    if (changed) setMeasured((count) => count + 1)
    if (moved) setTops({ ranking, tops: drawnTops })
    if (activeKey !== revealed.current) {
      revealed.current = activeKey
      revealing.current = active !== undefined && !highlight?.pointer
    }
    // Once the rows around it are drawn and measured; again until the list stops moving.
    if (!changed && !moved && revealing.current && active) {
      const from = list.scrollTop
      const row = document.getElementById(rowId(active))
      const leads = ranking.sections.some((section) => section.kind === 'group' && section.items[0] === active)
      if (leads) row?.closest('[cmdk-group]')?.querySelector('[cmdk-group-heading]')?.scrollIntoView({ block: 'nearest' })
      row?.scrollIntoView({ block: 'nearest' })
      if (list.scrollTop === from) revealing.current = false
    }
    syncView()
  })

  const renderRow = (item: RankedItem<T>, position: number) => {
    const key = keyOf(item)
    const selected = key === activeKey
    return (
      <div
        key={key}
        id={rowId(item)}
        cmdk-item=""
        role="option"
        aria-disabled={false}
        aria-selected={selected}
        aria-posinset={position + 1}
        aria-setsize={items.length}
        data-disabled={false}
        data-selected={selected}
        data-value={item.entry.value.trim()}
        data-slot="command-item"
        data-row={key}
        data-section={item.section}
        data-index={item.index}
        data-size={classOf(item.entry)}
        className={cn(commandClasses.item)}
        onPointerMove={() => {
          if (!selected) setHighlight({ key, pointer: true })
        }}
        onClick={() => choose(item)}
      >
        {selected && <CommandHighlight />}
        {renderItem(item.entry)}
      </div>
    )
  }

  // Rows within one view above and below the visible part are drawn; the rest are spacers of their height.
  const reach = Math.max(view.height, 300)
  let before = 0
  const drawn = layout.map(({ section, offsets, top }) => {
    // A list box owns only options and groups; the divider is drawn, not announced.
    if (section.kind === 'separator') return <div key={`s${section.section}`} cmdk-separator="" role="none" data-slot="command-separator" className={cn(commandClasses.separator)} />
    const count = section.items.length
    const { from, to } = measuredRows(offsets, view.top - reach - top, view.top + view.height + reach - top)
    const shown: number[] = []
    for (let i = from; i < to; i++) shown.push(i)
    const activeHere = active && active.section === section.section ? section.items.indexOf(active) : -1
    if (activeHere >= 0 && (activeHere < from || activeHere >= to)) {
      shown.push(activeHere)
      shown.sort((a, b) => a - b)
    }
    const children: ReactNode[] = []
    let end = 0
    for (const i of shown) {
      if (offsets[i] > offsets[end]) children.push(<div key={`gap${i}`} aria-hidden="true" style={{ height: offsets[i] - offsets[end] }} />)
      children.push(renderRow(section.items[i], before + i))
      end = i + 1
    }
    if (offsets[count] > offsets[end]) children.push(<div key="gap-end" aria-hidden="true" style={{ height: offsets[count] - offsets[end] }} />)
    before += count
    const headingId = `${baseId}heading-${section.section}`
    return (
      <div key={`g${section.section}`} cmdk-group="" role="presentation" data-slot="command-group" data-value={section.heading.trim()} className={cn(commandClasses.group)}>
        {section.heading && (
          <div cmdk-group-heading="" aria-hidden="true" id={headingId}>
            {section.heading}
          </div>
        )}
        <div cmdk-group-items="" role="group" aria-labelledby={section.heading ? headingId : undefined} data-section={section.section}>
          {children}
        </div>
      </div>
    )
  })

  const activeId = active ? rowId(active) : undefined
  return (
    <div ref={rootRef} data-slot="command" cmdk-root="" tabIndex={-1} className={cn(commandClasses.root, commandClasses.palette)} onKeyDown={onKeyDown}>
      <label cmdk-label="" htmlFor={inputId} id={labelId} style={screenReaderOnly}>
        {label ?? placeholder}
      </label>
      <div data-slot="command-input-wrapper" className={commandClasses.inputWrapper}>
        <SearchIcon className="size-4 shrink-0 opacity-50" />
        <input
          ref={inputRef}
          data-slot="command-input"
          className={cn(commandClasses.input)}
          placeholder={placeholder}
          cmdk-input=""
          autoComplete="off"
          autoCorrect="off"
          spellCheck={false}
          aria-autocomplete="list"
          role="combobox"
          aria-expanded={true}
          aria-controls={listId}
          aria-labelledby={labelId}
          aria-activedescendant={activeId}
          id={inputId}
          type="text"
          value={search}
          onChange={onSearch}
        />
      </div>
      <div
        ref={listRef}
        data-slot="command-list"
        cmdk-list=""
        role="listbox"
        tabIndex={-1}
        aria-activedescendant={activeId}
        aria-label={listLabel}
        id={listId}
        className={cn(commandClasses.list)}
        onScroll={syncView}
      >
        <div cmdk-list-sizer="" style={{ position: 'relative' }}>
          {items.length === 0 && (
            <div cmdk-empty="" role="presentation" data-slot="command-empty" className={cn(commandClasses.empty)}>
              {empty}
            </div>
          )}
          {drawn}
        </div>
      </div>
    </div>
  )
}
