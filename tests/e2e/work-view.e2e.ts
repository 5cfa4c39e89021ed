import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowser } from './support/browser'
import { storedWorkspace } from './app-fixtures'
import { longWorkProject, openProjectView, workProject, workWorkspace } from './work-fixtures'

// Tall enough that no drag scrolls the view between pressing a card and moving it.
const browser = useBrowser({ context: { viewport: { width: 1440, height: 1200 } } })

const column = (page: Page, status: string) => page.locator(`.work-column[data-work-status=${status}]`)
const card = (page: Page, id: string) => page.locator(`.work-card[data-task-id=${id}]`)

async function openWork(page: Page, settings = {}) {
  await openProjectView(page, workWorkspace(settings), 'Arbejdsflow')
  await page.waitForSelector('.work-view .work-card')
}

async function header(page: Page, status: string) {
  return column(page, status).locator('header').evaluate((element) => ({
    count: element.querySelector('span')?.textContent,
    moved: element.querySelector('.work-moved-count')?.textContent ?? null,
  }))
}

async function statusOf(page: Page, id: string) {
  await page.waitForFunction(() => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') !== 'saving').catch(() => {})
  const workspace = await storedWorkspace(page)
  return workspace?.projects[0].tasks.find((task) => task.id === id)
}

describe('work view', { timeout: 120_000 }, () => {
  test('a planned card moved on leaves a placeholder of its height until it comes back', async () => {
    const page = await browser.sharedPage()
    await openWork(page)
    expect(await header(page, 'todo')).toEqual({ count: '4', moved: null })
    const height = await card(page, 't-sketch').evaluate((element) => (element as HTMLElement).offsetHeight)

    await card(page, 't-sketch').dragTo(column(page, 'progress'))
    const placeholder = page.locator('.work-placeholder[data-placeholder-id=t-sketch]')
    await placeholder.waitFor()
    expect(await placeholder.evaluate((element) => [(element as HTMLElement).offsetHeight, element.getAttribute('title'), element.getAttribute('aria-label')])).toEqual([
      height,
      'Skitse · I gang',
      'Skitse er flyttet fra Planlagt',
    ])
    expect(await header(page, 'todo')).toEqual({ count: '3', moved: '1 flyttet' })
    expect(await column(page, 'progress').locator('[data-task-id=t-sketch]').count()).toBe(1)
    // The placeholder keeps the card's sorted place: first, as the card stood.
    expect(await column(page, 'todo').locator('> :not(header)').first().getAttribute('data-placeholder-id')).toBe('t-sketch')
    expect(await page.locator('.work-column.is-over, .work-card.is-dragging').count()).toBe(0)

    await card(page, 't-sketch').dragTo(column(page, 'completed'))
    await column(page, 'completed').locator('[data-task-id=t-sketch]').waitFor()
    expect(await placeholder.getAttribute('title')).toBe('Skitse · Afsluttet')
    expect(await header(page, 'todo')).toEqual({ count: '3', moved: '1 flyttet' })

    await card(page, 't-sketch').dragTo(column(page, 'todo'))
    await column(page, 'todo').locator('[data-task-id=t-sketch]').waitFor()
    expect(await placeholder.count()).toBe(0)
    expect(await header(page, 'todo')).toEqual({ count: '4', moved: null })
    const stored = await statusOf(page, 't-sketch')
    expect([stored?.status, stored?.plannedPlaceholder, stored?.completedAt]).toEqual(['todo', null, null])
  })

  test('a card is reached with Tab, opened with Enter and moved with Alt+arrows by the same rules as a drag', async () => {
    const page = await browser.sharedPage()
    await openWork(page)
    const focused = () => page.evaluate(() => document.activeElement?.closest('.work-card')?.getAttribute('data-task-id') ?? null)
    const isCard = () => page.evaluate(() => document.activeElement?.classList.contains('work-card') ?? false)
    // Cards come in column order: the first card in "Planlagt" follows the sort select.
    await page.getByRole('combobox', { name: 'Sortér arbejdsflow' }).focus()
    await page.keyboard.press('Tab')
    expect([await focused(), await isCard()]).toEqual(['t-sketch', true])

    await page.keyboard.press('Enter')
    await expect.poll(() => page.locator('.task-sheet').getByRole('textbox', { name: 'Opgavens titel' }).inputValue()).toBe('Skitse')
    expect((await statusOf(page, 't-sketch'))?.status).toBe('todo')
    await page.keyboard.press('Escape')
    await page.waitForSelector('.task-sheet', { state: 'detached' })

    await card(page, 't-sketch').focus()
    await page.keyboard.press('Alt+ArrowLeft')
    await page.keyboard.press('Alt+ArrowRight')
    await column(page, 'progress').locator('.work-card[data-task-id=t-sketch]').waitFor()
    await page.locator('.work-placeholder[data-placeholder-id=t-sketch]').waitFor()
    // The moved card keeps the focus, so the next step needs no search for it.
    expect([await focused(), await isCard()]).toEqual(['t-sketch', true])
    await page.keyboard.press('Alt+ArrowRight')
    await column(page, 'completed').locator('.work-card[data-task-id=t-sketch]').waitFor()
    await page.keyboard.press('Alt+ArrowRight')
    expect(await focused()).toBe('t-sketch')
    await expect.poll(async () => (await statusOf(page, 't-sketch'))?.status).toBe('completed')
    expect((await statusOf(page, 't-sketch'))?.plannedPlaceholder).not.toBeNull()

    // A move chosen in the card's select gives the focus to the card in its new column.
    const select = card(page, 't-sketch').getByRole('combobox')
    await select.focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Afsluttet')
    await page.keyboard.press('ArrowUp')
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('I gang')
    await page.keyboard.press('Enter')
    await column(page, 'progress').locator('.work-card[data-task-id=t-sketch]').waitFor()
    await expect.poll(async () => [await focused(), await isCard()]).toEqual(['t-sketch', true])
  })

  test('a blocked card stands in "Planlagt" and becomes todo when dropped there; the board hides no completed task here', async () => {
    const page = await browser.sharedPage()
    await openWork(page)
    expect(await card(page, 't-survey').locator('[data-slot=select-trigger]').textContent()).toBe('Planlagt')
    // The project hides completed tasks on the board, but "Afsluttet" still lists them.
    expect(await column(page, 'completed').locator('.work-card').evaluateAll((cards) => cards.map((each) => each.getAttribute('data-task-id')))).toEqual(['t-done'])

    await card(page, 't-survey').dragTo(column(page, 'todo'))
    await page.waitForFunction(async () => JSON.parse(localStorage.getItem('vestrand-workspace') ?? '{}').projects?.[0].tasks.find((task: { id: string }) => task.id === 't-survey')?.status === 'todo')
    expect(await page.locator('.work-placeholder').count()).toBe(0)
  })

  test('a long Danish compound in a title breaks inside its card', async () => {
    const page = await browser.sharedPage()
    const project = workProject()
    project.tasks[0].title = 'Arbejdsmiljøorganisationsudviklingsprojektledelsesmøde'
    await openProjectView(page, workWorkspace({}, project), 'Arbejdsflow')
    const sizes = await card(page, 't-sketch').evaluate((element) => [element.scrollWidth, element.clientWidth])
    expect(sizes[0]).toBe(sizes[1])
  })

  test('a dropped file marks the column while over it and changes nothing', async () => {
    const page = await browser.sharedPage()
    await openWork(page)
    const before = JSON.stringify(await storedWorkspace(page))
    const files = await page.evaluateHandle(() => {
      const transfer = new DataTransfer()
      transfer.items.add(new File(['x'], 'noter.txt', { type: 'text/plain' }))
      return transfer
    })
    const target = column(page, 'progress')
    await target.dispatchEvent('dragenter', { dataTransfer: files })
    await target.dispatchEvent('dragover', { dataTransfer: files })
    await page.waitForSelector('.work-column[data-work-status=progress].is-over')
    // Moving onto a card inside the column keeps the mark.
    const inner = await target.locator('.work-card').elementHandle()
    await target.evaluate((element, child) => element.dispatchEvent(new DragEvent('dragleave', { bubbles: true, relatedTarget: child })), inner)
    expect(await target.getAttribute('class')).toContain('is-over')
    await target.dispatchEvent('drop', { dataTransfer: files })
    await page.waitForSelector('.work-column.is-over', { state: 'detached' })
    expect(JSON.stringify(await storedWorkspace(page))).toBe(before)
  })

  test('the sort choice is one undoable change of the settings', async () => {
    const page = await browser.sharedPage()
    await openWork(page)
    const order = () => column(page, 'todo').locator('.work-card').evaluateAll((cards) => cards.map((each) => each.getAttribute('data-task-id')))
    expect(await order()).toEqual(['t-sketch', 't-survey', 't-buy', 't-wait'])
    await page.click('[aria-label="Sortér arbejdsflow"]')
    await page.click('[role=option]:has-text("Prioritet først")')
    await page.waitForFunction(() => document.querySelector('.work-column [data-task-id]')?.getAttribute('data-task-id') === 't-sketch')
    expect(await order()).toEqual(['t-sketch', 't-survey', 't-buy', 't-wait'].sort((a, b) => (a === 't-sketch' ? -1 : b === 't-sketch' ? 1 : 0)))
    expect((await storedWorkspace(page))?.settings.workSort).toBe('priority')

    await page.click('.work-heading h2', { button: 'right' })
    await page.click('[aria-label=Appmenu] [role=menuitem]:has-text("Fortryd")')
    await page.waitForFunction(() => document.querySelector('[aria-label="Sortér arbejdsflow"]')?.textContent === 'Dato først')
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('vestrand-workspace') ?? '{}').settings?.workSort === 'date')
  })

  test('at interface scale 1.5 the placeholder is as tall as the card in CSS px', async () => {
    const page = await browser.sharedPage()
    await openWork(page, { uiScale: 1.5 })
    const measured = await card(page, 't-buy').evaluate((element) => [(element as HTMLElement).offsetHeight, element.getBoundingClientRect().height])
    await card(page, 't-buy').locator('[data-slot=select-trigger]').click()
    await page.click('[role=option]:has-text("I gang")')
    const placeholder = page.locator('.work-placeholder[data-placeholder-id=t-buy]')
    await placeholder.waitFor()
    const [offset, onScreen] = await placeholder.evaluate((element) => [(element as HTMLElement).offsetHeight, element.getBoundingClientRect().height])
    // The card's CSS height, not its enlarged on-screen box: on screen it is then as tall as the card was.
    expect(offset).toBe(measured[0])
    expect(Math.abs(onScreen - measured[1])).toBeLessThan(1.5)
  })
})

describe('work view of a long project', { timeout: 180_000 }, () => {
  const focusedCard = (page: Page) => page.evaluate(() => document.activeElement?.closest('.work-card')?.getAttribute('data-task-id') ?? null)
  // Whether the card is drawn within the view's visible box.
  const inView = (page: Page, id: string) =>
    page.evaluate((id) => {
      const element = document.querySelector(`.work-card[data-task-id="${id}"]`)
      const view = document.querySelector('.work-view')!.getBoundingClientRect()
      const box = element?.getBoundingClientRect()
      return !!box && box.top >= view.top - 1 && box.bottom <= Math.min(view.bottom, innerHeight) + 1
    }, id)
  const scrollTo = (page: Page, top: number) => page.evaluate((top) => void (document.querySelector('.work-view')!.scrollTop = top), top)
  const drawn = (page: Page) => page.locator('.work-card').count()

  async function openLong(page: Page) {
    await openProjectView(page, workWorkspace({}, longWorkProject(600)), 'Arbejdsflow')
    await page.waitForSelector('.work-view .work-card')
  }

  test('draws the cards around the viewport; Tab walks on into cards not drawn at first and from the last card to the next column', async () => {
    const page = await browser.sharedPage()
    await openLong(page)
    expect([await header(page, 'todo'), await header(page, 'progress'), await header(page, 'completed')].map((each) => each.count)).toEqual(['300', '150', '150'])
    expect(await drawn(page)).toBeLessThan(50)
    // The view is as tall as with every card drawn: 300 cards of 151 px and their 11 px gaps.
    expect(await page.evaluate(() => document.querySelector('.work-view')!.scrollHeight)).toBeGreaterThan(300 * 162)

    await page.getByRole('combobox', { name: 'Sortér arbejdsflow' }).focus()
    const walked: (string | null)[] = []
    // Each card holds three stops: the card, its title and its select.
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press('Tab')
      walked.push(await focusedCard(page))
      await page.keyboard.press('Tab')
      await page.keyboard.press('Tab')
    }
    expect(walked).toEqual(Array.from({ length: 30 }, (_, i) => `t-${i * 2}`))
    expect(await inView(page, 't-58')).toBe(true)
    expect(await drawn(page)).toBeLessThan(60)

    // The last planned card stays drawn, so the next Tab goes on to the first card in "I gang" as with every card drawn.
    await card(page, 't-598').focus()
    await expect.poll(() => inView(page, 't-598')).toBe(true)
    for (let i = 0; i < 3; i++) await page.keyboard.press('Tab')
    expect(await focusedCard(page)).toBe('t-301')
    await expect.poll(() => inView(page, 't-301')).toBe(true)
  })

  test('a card moved by Alt+arrow to a place not drawn is drawn there, brought into view and keeps the focus', async () => {
    const page = await browser.sharedPage()
    await openLong(page)
    // "Opgave 450" stands as planned card 226 far down; in "I gang" its place is the 75th card, far above.
    await scrollTo(page, 225 * 162)
    await card(page, 't-450').waitFor()
    expect(await column(page, 'progress').locator('[data-task-id=t-449]').count()).toBe(0)
    await card(page, 't-450').focus()
    await page.keyboard.press('Alt+ArrowRight')
    await column(page, 'progress').locator('.work-card[data-task-id=t-450]').waitFor()
    await expect.poll(() => inView(page, 't-450')).toBe(true)
    expect(await focusedCard(page)).toBe('t-450')
    // Drawn in its sorted place, between the cards before and after it.
    const order = await column(page, 'progress').locator('.work-card').evaluateAll((cards) => cards.map((each) => each.getAttribute('data-task-id')))
    expect(order.slice(order.indexOf('t-450') - 1, order.indexOf('t-450') + 2)).toEqual(['t-449', 't-450', 't-451'])
    expect((await statusOf(page, 't-450'))?.status).toBe('progress')
  })

  test('a focused card scrolled out of view stays on the page with the focus, and Tab goes on from it', async () => {
    const page = await browser.sharedPage()
    await openLong(page)
    await card(page, 't-4').focus()
    await scrollTo(page, 200 * 162)
    await expect.poll(() => page.evaluate(() => !!document.querySelector('.work-card[data-task-id="t-400"]'))).toBe(true)
    expect(await drawn(page)).toBeLessThan(60)
    expect(await focusedCard(page)).toBe('t-4')
    await page.keyboard.press('Tab')
    expect(await page.evaluate(() => document.activeElement?.className)).toContain('work-card-title')
    expect(await focusedCard(page)).toBe('t-4')
    await expect.poll(() => inView(page, 't-4')).toBe(true)
  })

  test('a card dragged while the view scrolls away from it drops onto a column where its place is not drawn', async () => {
    const page = await browser.sharedPage()
    await openLong(page)
    await scrollTo(page, 225 * 162)
    const source = card(page, 't-450')
    await source.waitFor()
    const from = (await source.boundingBox())!
    await page.mouse.move(from.x + from.width / 2, from.y + 20)
    await page.mouse.down()
    await page.mouse.move(from.x + from.width / 2 + 30, from.y + 40, { steps: 4 })
    await page.waitForSelector('.work-card.is-dragging')
    // The view scrolls far up under the drag: the dragged card stays drawn, so the end of the drag still reaches it.
    await scrollTo(page, 100 * 162)
    await expect.poll(() => page.evaluate(() => !!document.querySelector('.work-card[data-task-id="t-200"]'))).toBe(true)
    expect(await source.getAttribute('class')).toContain('is-dragging')
    const target = (await column(page, 'progress').boundingBox())!
    await page.mouse.move(target.x + target.width / 2, 500, { steps: 6 })
    await page.waitForSelector('.work-column[data-work-status=progress].is-over')
    await page.mouse.up()
    await expect.poll(async () => (await statusOf(page, 't-450'))?.status).toBe('progress')
    expect(await page.locator('.work-column.is-over, .work-card.is-dragging').count()).toBe(0)
    // The placeholder has the card's own height, measured while it was dragged out of view.
    expect((await statusOf(page, 't-450'))?.plannedPlaceholder).toEqual({ height: 151 })
  })
})
