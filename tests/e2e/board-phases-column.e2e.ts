import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, openHarness, useBrowser, type HarnessOptions } from './support/browser'
import { storeWorkspace, workspaceFixture } from './app-fixtures'
import { stopClock } from './support/clock'

const browser = useBrowser()

async function openBoard(query: Record<string, string> = {}, options: HarnessOptions = {}, on?: Page): Promise<Page> {
  const page = on ?? (await browser.sharedPage())
  await openHarness(page, 'board-frame', { ...options, query: { resolution: 'week', ...query } })
  await page.waitForSelector('.timeline-frozen')
  return page
}

function project(page: Page) {
  return page.evaluate(() => {
    const state = window.boardHarness.store.getState()
    return { ...state.currentProject()!, historyLength: state.history.length }
  })
}

const undo = (page: Page) => page.evaluate(() => window.boardHarness.store.getState().undo())
const label = (page: Page, name: string) => page.locator('.phase-label', { has: page.locator(`.phase-name[title="${name}"]`) })
const phaseIds = async (page: Page) => (await project(page)).phases.map((phase) => phase.id)
const phaseCalls = (page: Page) => page.evaluate(() => window.boardHarness.phaseCalls)

describe('phase labels', () => {
  test('show colour, counts over every task, progress, and the lock of a locked phase', async () => {
    const page = await openBoard({ lockPhase: 'ph-b' })
    const first = label(page, 'Grundlag')
    expect(await first.locator('.phase-sub').innerText()).toMatch(/1 \/ 2 afsluttet\s*50%/)
    expect(await first.getAttribute('draggable')).toBe('true')
    expect(await first.locator('.phase-resize-handle').count()).toBe(1)
    const locked = label(page, 'Udvikling')
    expect(await locked.getAttribute('draggable')).toBe('false')
    expect(await locked.locator('.phase-resize-handle').count()).toBe(0)
    expect(await locked.locator('.lucide-lock-keyhole').count()).toBe(1)
    expect(await locked.locator('.phase-add').count()).toBe(1)
    // Each label is exactly as tall as its lane.
    const lane = await page.locator('.react-flow__node[data-id="lane-ph-a"]').boundingBox()
    const box = await first.boundingBox()
    expect(box!.height).toBeCloseTo(lane!.height, 0)
    expect(box!.y).toBeCloseTo(lane!.y, 0)
  })

  test('collapse hides the lane’s cards and keeps only the title row; one undo opens it again', async () => {
    const page = await openBoard()
    await page.waitForSelector('.react-flow__node[data-id="t1"]')
    await label(page, 'Grundlag').getByRole('button', { name: 'Fold sammen' }).click()
    await expect.poll(() => page.locator('.react-flow__node[data-id="t1"], .react-flow__node[data-id="t2"]').count()).toBe(0)
    const collapsed = label(page, 'Grundlag')
    expect(await collapsed.getAttribute('class')).toContain('is-collapsed')
    expect(await collapsed.locator('.phase-sub, .phase-progress, .phase-add, .phase-resize-handle').count()).toBe(0)
    expect((await project(page)).phases[0].collapsed).toBe(true)
    await collapsed.getByRole('button', { name: 'Fold ud' }).click()
    await page.waitForSelector('.react-flow__node[data-id="t1"]')
    await label(page, 'Grundlag').getByRole('button', { name: 'Fold sammen' }).click()
    await undo(page)
    await page.waitForSelector('.react-flow__node[data-id="t1"]')
  })

  test('a phase dragged onto another label is stored in its new place', async () => {
    const page = await openBoard()
    const before = (await project(page)).historyLength
    await label(page, 'Grundlag').dragTo(label(page, 'Aflevering'))
    await expect.poll(() => phaseIds(page)).toEqual(['ph-b', 'ph-c', 'ph-a'])
    expect((await project(page)).historyLength).toBe(before + 1)
    await label(page, 'Aflevering').dragTo(label(page, 'Udvikling'))
    await expect.poll(() => phaseIds(page)).toEqual(['ph-c', 'ph-b', 'ph-a'])
    // Dropped on itself: nothing changes and no undo step is added.
    await label(page, 'Udvikling').dragTo(label(page, 'Udvikling'), { targetPosition: { x: 40, y: 100 } })
    expect(await phaseIds(page)).toEqual(['ph-c', 'ph-b', 'ph-a'])
    expect((await project(page)).historyLength).toBe(before + 2)
  })

  test('a locked phase stays put but takes drops that move others around it', async () => {
    const page = await openBoard({ lockPhase: 'ph-a' })
    await label(page, 'Grundlag').dragTo(label(page, 'Aflevering'))
    expect(await phaseIds(page)).toEqual(['ph-a', 'ph-b', 'ph-c'])
    await label(page, 'Aflevering').dragTo(label(page, 'Grundlag'))
    await expect.poll(() => phaseIds(page)).toEqual(['ph-c', 'ph-a', 'ph-b'])
  })
})

// Each walk waits on the page at every one of its many stops: a starved machine takes minutes.
describe('keyboard order', { timeout: 300_000 }, () => {
  // What has the focus: a phase control, a card itself, a control inside one, a line, the header's handles or its other controls, else anything.
  function readStopAt() {
    const element = document.activeElement
    if (!element || element === document.body) return 'out'
    if (element.classList.contains('day-resize-handle')) return 'day width'
    if (element.closest('.timeline-frozen')) return 'header'
    if (element.closest('.phase-frozen, .new-phase')) return 'phase'
    if (element.classList.contains('post-it')) {
      const pane = document.querySelector('.flow-canvas')!.getBoundingClientRect()
      const card = element.getBoundingClientRect()
      const inView = card.left >= pane.left && card.right <= pane.right && card.top >= pane.top && card.bottom <= pane.bottom
      return `card ${element.closest('.react-flow__node')?.getAttribute('data-id')}${inView ? '' : ' out of view'}`
    }
    if (element.closest('.react-flow__node')) return 'in card'
    if (element.closest('.react-flow__edge')) return 'edge'
    return 'other'
  }
  const stopAt = (page: Page) => page.evaluate(readStopAt)

  // The next key is judged against where the focus is now.
  const armWalk = (page: Page) =>
    page.evaluate(() => {
      const probe = window as unknown as { __walkFrom: Element | null; __walkKey: KeyboardEvent | null; __walkListen?: boolean }
      probe.__walkFrom = document.activeElement
      probe.__walkKey = null
      if (!probe.__walkListen) window.addEventListener('keydown', (event) => event.key === 'Tab' && (probe.__walkKey = event), { capture: true })
      probe.__walkListen = true
    })

  // Presses the key and reads the stop once the key's move has landed: the focus has moved on and no box of the board holds
  // the browser's scroll to it, which becomes the board's pan a frame later; or the board left the key to the page, which
  // took the focus off. The same look arms the walk for the next key.
  async function settledKey<T>(page: Page, key: 'Tab' | 'Shift+Tab', read: () => T): Promise<T> {
    await page.keyboard.press(key)
    const landed = await page.waitForFunction(
      (reader) => {
        const probe = window as unknown as { __walkFrom: Element | null; __walkKey: KeyboardEvent | null }
        if (!probe.__walkKey) return false
        const now = document.activeElement
        if (!now || now === probe.__walkFrom || now === document.body) {
          if (probe.__walkKey.defaultPrevented) return false
        } else {
          const shell = document.querySelector('.board-shell')
          if (shell && [shell, ...shell.querySelectorAll('*')].some((box) => box.scrollTop !== 0 || box.scrollLeft !== 0)) return false
        }
        probe.__walkFrom = now
        probe.__walkKey = null
        return { stop: new Function(`return (${reader})()`)() as unknown }
      },
      read.toString(),
      { polling: 'raf' },
    )
    return ((await landed.jsonValue()) as { stop: T }).stop
  }

  async function walk(page: Page, key: 'Tab' | 'Shift+Tab'): Promise<string[]> {
    const raw: string[] = []
    await armWalk(page)
    for (let step = 0; step < 200; step += 1) {
      const stop = await settledKey(page, key, readStopAt)
      if (stop === 'out') break
      raw.push(stop)
    }
    return raw.filter((stop, index) => stop !== raw[index - 1])
  }

  test('Tab takes the phases, then every card in reading order, out of view or stored last, then the day-width handles once; Shift+Tab goes back the same way', async () => {
    // Stored last made first, and at a zoom where the later days lie outside the view.
    const page = await openBoard({ resolution: 'day', zoom: '1', order: 'reversed' })
    await page.locator('.react-flow__node-task').first().waitFor()
    expect(await page.locator('.react-flow__node-task[data-id=t6]').count()).toBe(0)
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
    const stops = await walk(page, 'Tab')
    const first = (name: string) => stops.findIndex((stop) => stop.startsWith(name))
    expect(stops[0]).toBe('phase')
    expect(stops.lastIndexOf('phase')).toBeLessThan(first('card'))
    // Each in view as it takes the focus.
    const readingOrder = ['card t1', 'card t2', 'card t3', 'card t4', 'card t5', 'card t6']
    expect(stops.filter((stop) => stop.startsWith('card'))).toEqual(readingOrder)
    // Each card's own controls follow it, and the cards come one after another.
    const cardsFrom = first('card')
    const cardsTo = stops.lastIndexOf('in card')
    expect(stops.slice(cardsFrom, cardsTo + 1).every((stop) => stop.startsWith('card') || stop === 'in card')).toBe(true)
    // After the last card the focus leaves the cards as before: the date header comes next.
    expect(stops[cardsTo + 1]).toBe('header')
    expect(stops.filter((stop) => stop === 'day width')).toHaveLength(1)
    const back = await walk(page, 'Shift+Tab')
    expect(back.filter((stop) => stop.startsWith('card'))).toEqual([...readingOrder].reverse())
  })

  // Where the focus is: at which of a card's stops, before or after the cards in the board, or outside the board; with
  // the number of cards in view.
  function readBoardStop() {
    const tabbable = 'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])'
    const pane = document.querySelector('.flow-canvas')!.getBoundingClientRect()
    const inView = Array.from(document.querySelectorAll('.react-flow__node-task')).filter((card) => {
      const box = card.getBoundingClientRect()
      return box.right > pane.left && box.left < pane.right && box.bottom > pane.top && box.top < pane.bottom
    }).length
    const element = document.activeElement
    if (!element || !element.closest('.board-shell')) return { at: 'outside', inView }
    const card = element.closest('.react-flow__node-task')
    if (card) {
      const stops = Array.from(card.querySelectorAll<HTMLElement>(tabbable)).filter((stop) => stop.tabIndex >= 0 && stop.getClientRects().length > 0)
      return { at: 'card', card: card.getAttribute('data-id')!, index: stops.indexOf(element as HTMLElement), of: stops.length, inView }
    }
    const cards = document.querySelector('.react-flow__nodes')!
    return { at: element.compareDocumentPosition(cards) & Node.DOCUMENT_POSITION_FOLLOWING ? 'before' : 'after', inView }
  }
  type BoardStop = ReturnType<typeof readBoardStop>
  const boardStop = (page: Page) => page.evaluate(readBoardStop)

  // The stops from where the focus is on, until it leaves the board.
  async function walkBoard(page: Page, key: 'Tab' | 'Shift+Tab'): Promise<BoardStop[]> {
    const stops: BoardStop[] = [await boardStop(page)]
    await armWalk(page)
    for (let step = 0; step < 200; step += 1) {
      const stop = await settledKey(page, key, readBoardStop)
      if (stop.at === 'outside') return stops
      stops.push(stop)
    }
    throw new Error(`the focus stayed in the board: ${JSON.stringify(stops.slice(-5))}`)
  }

  // Each card's visits in turn, with the stops it was visited at, and the stop the walk came to the cards from.
  function cardRuns(stops: readonly BoardStop[]) {
    const runs: { card: string; stops: number[]; of: number }[] = []
    for (const stop of stops) {
      if (stop.at !== 'card') continue
      const last = runs.at(-1)
      if (last && last.card === stop.card) last.stops.push(stop.index!)
      else runs.push({ card: stop.card!, stops: [stop.index!], of: stop.of! })
    }
    const first = stops.findIndex((stop) => stop.at === 'card')
    return { runs, from: stops[first - 1], together: stops.slice(first, stops.findLastIndex((stop) => stop.at === 'card') + 1).every((stop) => stop.at === 'card') }
  }

  test('in the sample project, Tab and Shift+Tab reach every card and its controls from either end, also with no card in view', async () => {
    const page = await browser.sharedPage()
    await page.setViewportSize({ width: 1440, height: 940 })
    const workspace = workspaceFixture({ onboarded: true, animations: false })
    const ids = workspace.projects[0].tasks.map((task) => task.id)
    await storeWorkspace(page, workspace)
    await openApp(page)
    // The press draws the whole board in its own task, which a starved page takes far longer than an action's usual limit for.
    await page.locator('.project-open').click({ timeout: 120_000 })
    await page.locator('.react-flow__node-task').first().waitFor({ timeout: 120_000 })
    const range = (length: number) => Array.from({ length }, (_, index) => index)

    // Through the phase column the board pans down to the last lanes, where no card is drawn.
    await page.getByRole('button', { name: 'Boardindstillinger' }).focus()
    const ahead = cardRuns(await walkBoard(page, 'Tab'))
    expect(ahead.runs.map((run) => run.card).sort()).toEqual([...ids].sort())
    expect(ahead.from).toEqual({ at: 'before', inView: 0 })
    expect(ahead.runs.map((run) => run.stops)).toEqual(ahead.runs.map((run) => range(run.of)))
    expect(ahead.together).toBe(true)

    // From the far end, with the board panned to its bottom left, where no card lies.
    const canvas = (await page.locator('.flow-canvas').boundingBox())!
    await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2)
    await page.mouse.wheel(-20_000, 20_000)
    await expect.poll(async () => (await boardStop(page)).inView).toBe(0)
    await page.locator('.milestone-access').focus()
    const back = cardRuns(await walkBoard(page, 'Shift+Tab'))
    expect(back.runs.map((run) => run.card)).toEqual(ahead.runs.map((run) => run.card).reverse())
    expect(back.from).toEqual({ at: 'after', inView: 0 })
    expect(back.runs.map((run) => run.stops)).toEqual(back.runs.map((run) => range(run.of).reverse()))
    expect(back.together).toBe(true)
  })

  test('a card not yet ready for the focus gives up its turn once the focus has moved on, and never takes it back later', async () => {
    // The board's wait for a card to be drawn counts the page's frames, which the page's clock runs only when the test says.
    const page = await browser.newPage()
    // A fresh page compiles the board's code anew, which a starved page takes longer than the usual 30 s for.
    page.setDefaultTimeout(120_000)
    await page.clock.install()
    await openBoard({ resolution: 'day', zoom: '1', order: 'reversed' }, {}, page)
    await page.locator('.react-flow__node-task[data-id=t1] .post-it').waitFor()
    await page.locator('.react-flow__node-task[data-id=t2] .post-it').focus()
    await stopClock(page)
    // The card before it cannot take the focus yet, as a card still being drawn on a busy machine.
    await page.addStyleTag({ content: '.react-flow__node-task[data-id=t1] { visibility: hidden !important }' })
    await page.keyboard.press('Shift+Tab')
    expect(await stopAt(page)).toMatch(/^card t2/)
    // Meanwhile the user goes on elsewhere, and the card becomes ready.
    await page.evaluate(() => {
      document.querySelector<HTMLElement>('.timeline-frozen .day-resize-handle')!.focus()
      document.querySelectorAll('style').forEach((style) => {
        if (style.textContent?.includes('data-id=t1')) style.remove()
      })
    })
    // Far more frames than the board waits for a card to be drawn.
    await page.clock.runFor(3000)
    expect(await stopAt(page)).toBe('day width')
  })
})

describe('phase height handle', () => {
  async function dragHandle(page: Page, name: string, dy: number) {
    const handle = await label(page, name).locator('.phase-resize-handle').boundingBox()
    const x = handle!.x + handle!.width / 2
    const y = handle!.y + handle!.height / 2
    await page.mouse.move(x, y)
    await page.mouse.down()
    await page.mouse.move(x, y + dy / 2, { steps: 3 })
    await page.mouse.move(x, y + dy, { steps: 3 })
    const during = await label(page, name).evaluate((element) => parseFloat((element as HTMLElement).style.height))
    await page.mouse.up()
    return during
  }

  test('previews while dragged and stores one height, scaled by the zoom; one undo restores it', async () => {
    const page = await openBoard({ zoom: '0.5' })
    const before = await project(page)
    expect(before.phases[0].height).toBe(254)
    // An open lane is at least 288 flow px at zoom 0.5; 10 screen px are 20 flow px.
    const shown = await dragHandle(page, 'Grundlag', 10)
    expect(shown).toBe(308)
    const after = await project(page)
    expect(after.phases[0].height).toBe(308)
    expect(after.historyLength).toBe(before.historyLength + 1)
    await undo(page)
    expect((await project(page)).phases[0].height).toBe(254)
  })

  test('never stores a height above the lowest card’s bottom', async () => {
    const page = await openBoard()
    await dragHandle(page, 'Grundlag', -400)
    const stored = (await project(page)).phases[0].height
    const lowest = await page.evaluate(() => {
      const lane = document.querySelector('.react-flow__node[data-id="lane-ph-a"]')!.getBoundingClientRect()
      const cards = ['t1', 't2'].map((id) => document.querySelector(`.react-flow__node[data-id="${id}"]`)!.getBoundingClientRect())
      return Math.max(...cards.map((card) => card.bottom - lane.top))
    })
    expect(stored).toBeGreaterThanOrEqual(180)
    expect(stored).toBeCloseTo(lowest + 24, 0)
  })

  test('a cancelled drag writes nothing', async () => {
    const page = await openBoard()
    const before = await project(page)
    const handle = await label(page, 'Grundlag').locator('.phase-resize-handle').boundingBox()
    await page.mouse.move(handle!.x + 50, handle!.y + 6)
    await page.mouse.down()
    await page.mouse.move(handle!.x + 50, handle!.y + 80, { steps: 3 })
    await page.evaluate(() => window.dispatchEvent(new PointerEvent('pointercancel')))
    await page.mouse.up()
    const after = await project(page)
    expect(after.phases[0].height).toBe(254)
    expect(after.historyLength).toBe(before.historyLength)
  })
})

describe('add menus', () => {
  test('"Tilføj opgave" adds a task to the phase at the day nearest the view’s left edge', async () => {
    const page = await openBoard()
    const start = await page.evaluate(() => window.boardHarness.actions!.viewport())
    await page.mouse.move(700, 400)
    await page.mouse.wheel(320, 0)
    // The wheel's pan has landed once the view has moved and the move has ended in a save.
    await page.waitForFunction((old) => {
      const view = window.boardHarness.actions!.viewport()
      const saved = window.boardHarness.store.getState().currentProject()?.board.viewport
      return view.x !== old.x && saved?.x === view.x && saved.y === view.y && saved.zoom === view.zoom
    }, start)
    const view = await page.evaluate(() => window.boardHarness.actions!.viewport())
    await label(page, 'Udvikling').getByRole('button', { name: 'Tilføj opgave' }).click()
    await page.getByRole('dialog', { name: 'Tilføj opgave · opret-menu' }).getByRole('button', { name: /Udvikling/ }).click()
    const added = (await project(page)).tasks.at(-1)!
    expect(added.phaseId).toBe('ph-b')
    expect(added.y).toBe(20)
    const columns = Math.round(-view.x / view.zoom / 160)
    expect(added.start).toBe(`2025-03-${String(3 + columns).padStart(2, '0')}`)
  })

  test('"Ny fase" and the phase name ask the shell for the phase dialog', async () => {
    const page = await openBoard()
    await page.locator('.new-phase').click()
    await page.getByRole('button', { name: /Opret ny fase/ }).click()
    await label(page, 'Udvikling').locator('.phase-name').click()
    expect(await phaseCalls(page)).toEqual([null, 'ph-b'])
  })

  test('a board without phases offers "Opret første fase" and the "Ny fase" menu', async () => {
    const page = await openBoard({ seed: 'empty' })
    expect(await page.locator('.phase-label').count()).toBe(0)
    expect(await page.locator('.new-phase').count()).toBe(1)
    await page.getByRole('button', { name: 'Opret første fase' }).click()
    expect(await phaseCalls(page)).toEqual([null])
  })
})
