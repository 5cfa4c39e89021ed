import { describe, expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { openHarness, useBrowser, type HarnessOptions } from './support/browser'
import { recordToasts } from './support/toasts'

// The dashboard on its harness page: the real store, a varied seeded workspace, the shell's callbacks recorded.
const browser = useBrowser({ context: { viewport: { width: 1440, height: 900 } } })

async function openDashboard(page: Page, options: HarnessOptions = {}) {
  await openHarness(page, 'dashboard', options)
  await page.locator('.project-card').first().waitFor()
}

const card = (page: Page, name: string) => page.locator('.project-card', { has: page.locator('.project-title', { hasText: name }) })
const store = <T>(page: Page, read: string): Promise<T> =>
  page.evaluate((body) => new Function('state', `return ${body}`)(window.dashboardHarness.store.getState()), read) as Promise<T>
const workspaceText = (page: Page) => store<string>(page, 'JSON.stringify(state.workspace)')
const historyLength = (page: Page) => store<number>(page, 'state.history.length')
const project = <T>(page: Page, id: string, field: string) =>
  store<T>(page, `state.workspace.projects.find((p) => p.id === ${JSON.stringify(id)})?.${field}`)
const projectCount = (page: Page) => store<number>(page, 'state.workspace.projects.length')

async function menuEntry(page: Page, target: Locator, entry: string) {
  await target.getByRole('button', { name: 'Projektmenu' }).click()
  await page.getByRole('menuitem', { name: entry }).click()
}

async function subEntry(page: Page, target: Locator, sub: string) {
  await target.getByRole('button', { name: 'Projektmenu' }).click()
  await page.getByRole('menuitem', { name: sub }).click()
  return page.locator('[data-slot=dropdown-menu-sub-content]')
}

const cardNames = (page: Page) => page.locator('.project-card .project-title').allTextContents()

describe('card changes', () => {
  test('each change made on a card is one history entry that one undo reverts', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    const changes: [string, string, (target: Locator) => Promise<void>, () => Promise<unknown>, unknown][] = [
      ['favourite', 'Tom idé', (target) => target.getByRole('button', { name: 'Favorit', exact: true }).click(), () => project(page, 'p-empty', 'favorite'), true],
      [
        'colour',
        'Skoleprojekt',
        async (target) => (await subEntry(page, target, 'Projektfarve')).getByLabel('Projektfarve Violet').locator('xpath=..').click(),
        () => project(page, 'p-school', 'colorKey'),
        'violet',
      ],
      ['archive', 'Forældreløs', (target) => menuEntry(page, target, 'Arkivér'), () => project(page, 'p-lost', 'archived'), true],
      [
        'move',
        'Byggeri på Vestervej',
        async (target) => (await subEntry(page, target, 'Flyt til mappe')).getByRole('menuitem', { name: 'Arbejde' }).click(),
        () => project(page, 'p-build', 'folderId'),
        'f-work',
      ],
      ['duplicate', 'Næste milepæl', (target) => menuEntry(page, target, 'Duplikér'), () => projectCount(page), 7],
    ]
    for (const [name, title, act, read, expected] of changes) {
      const before = await workspaceText(page)
      const entries = await historyLength(page)
      await act(card(page, title))
      await expect.poll(read, { message: name }).toEqual(expected)
      expect(await historyLength(page), name).toBe(entries + 1)
      await page.keyboard.press('Escape')
      await page.evaluate(() => window.dashboardHarness.store.getState().undo())
      expect(await workspaceText(page), name).toBe(before)
    }
  })

  test('a duplicated archived project comes back unarchived, right after its source once that is reopened', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    await page.getByRole('tab', { name: 'Arkiverede' }).click()
    const toasts = await recordToasts(page)
    await menuEntry(page, card(page, 'Gammel plan'), 'Duplikér')
    await expect.poll(toasts).toEqual(['Projekt duplikeret'])
    expect(await cardNames(page)).toEqual(['Gammel plan'])

    await page.getByRole('tab', { name: 'Seneste projekter' }).click()
    // The copy keeps the source's lastOpened, the newest of all, and its favourite flag.
    await expect.poll(() => cardNames(page)).toEqual(['Gammel plan — kopi', 'Skoleprojekt', 'Byggeri på Vestervej', 'Tom idé', 'Forældreløs', 'Næste milepæl'])
    expect(await card(page, 'Gammel plan — kopi').getByRole('button', { name: 'Fjern favorit' }).getAttribute('aria-pressed')).toBe('true')

    await page.getByRole('tab', { name: 'Arkiverede' }).click()
    await menuEntry(page, card(page, 'Gammel plan'), 'Genåbn')
    await page.getByRole('tab', { name: 'Seneste projekter' }).click()
    await expect.poll(async () => (await cardNames(page)).slice(0, 2)).toEqual(['Gammel plan', 'Gammel plan — kopi'])
  })

  test('"Ingen projektfarve" drops the tint and gives the title square the project colour', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    const target = card(page, 'Byggeri på Vestervej')
    const tinted = () => target.evaluate((element) => element.classList.contains('has-project-color'))
    expect(await tinted()).toBe(true)
    await (await subEntry(page, target, 'Projektfarve')).getByLabel('Ingen projektfarve').locator('xpath=..').click()
    await expect.poll(tinted).toBe(false)
    const square = target.locator('.project-title > span')
    // #6388bc, the fixture's project colour.
    expect(await square.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe('rgb(99, 136, 188)')
    expect(await target.evaluate((element) => getComputedStyle(element).getPropertyValue('--project-palette'))).toBe('#6388bc')
  })
  test('a card menu reached by Shift+Tab before the card was approached keeps the focus and opens with Enter', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    // From the next card's open button, one Shift+Tab lands on this card's menu button first.
    await card(page, 'Tom idé').locator('.project-open').focus()
    await page.keyboard.press('Shift+Tab')
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.closest('.project-card')?.querySelector('.project-title')?.textContent + ' ' + document.activeElement?.getAttribute('aria-label')))
      .toBe('Byggeri på Vestervej Projektmenu')
    await page.keyboard.press('Enter')
    await page.getByRole('menuitem', { name: 'Redigér projekt' }).click()
    expect(await page.evaluate(() => window.dashboardHarness.calls)).toEqual([{ name: 'rename', arg: 'p-build' }])
  })

  test('by keyboard: Escape in the card context menu gives the focus back to the card, and the colour submenu picks a colour', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    const target = card(page, 'Tom idé')
    const open = target.locator('.project-open')
    const focusedLabel = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.className)
    await open.focus()
    await page.keyboard.press('Shift+F10')
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('Gem som…')
    await page.keyboard.press('Escape')
    await expect.poll(() => open.evaluate((element) => element === document.activeElement)).toBe(true)

    await target.getByRole('button', { name: 'Projektmenu' }).focus()
    await page.keyboard.press('Enter')
    await page.getByRole('menuitem', { name: 'Projektfarve' }).focus()
    await page.keyboard.press('ArrowRight')
    await expect.poll(focusedLabel).toBe('Ingen projektfarve')
    await page.keyboard.press('ArrowRight')
    await expect.poll(() => project(page, 'p-empty', 'colorKey')).toBe('sage')
    await page.keyboard.press('ArrowLeft')
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('Projektfarve')
  })

  test('by keyboard: a card that leaves its tab hands the focus to the same button of the next card, else of the one before, else to the new-project card', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    const focused = () =>
      page.evaluate(() => {
        const active = document.activeElement
        const item = active?.closest('[data-focus-item]')
        return `${item?.querySelector('.project-title')?.textContent ?? item?.className} ${active?.getAttribute('aria-label')}`
      })
    const archive = async (name: string) => {
      await card(page, name).getByRole('button', { name: 'Projektmenu' }).focus()
      await page.keyboard.press('Enter')
      await page.getByRole('menuitem', { name: 'Arkivér' }).focus()
      await page.keyboard.press('Enter')
      await expect.poll(() => cardNames(page)).not.toContain(name)
    }
    // The cards' buttons share their names; each is described by its card's title.
    const description = (name: string, label: string) =>
      card(page, name).getByRole('button', { name: label, exact: true }).evaluate((button) => document.getElementById(button.getAttribute('aria-describedby')!)?.textContent)
    expect(await description('Tom idé', 'Projektmenu')).toBe('Tom idé')
    expect(await description('Tom idé', 'Favorit')).toBe('Tom idé')
    await archive('Byggeri på Vestervej')
    await expect.poll(focused).toBe('Tom idé Projektmenu')
    expect(await description('Tom idé', 'Projektmenu')).toBe('Tom idé')
    // The last card has no next one: the card before it takes the focus.
    await archive('Næste milepæl')
    await expect.poll(focused).toBe('Forældreløs Projektmenu')

    await page.getByRole('tab', { name: 'Favoritter' }).click()
    await card(page, 'Skoleprojekt').getByRole('button', { name: 'Fjern favorit' }).focus()
    await page.keyboard.press('Space')
    await expect.poll(() => cardNames(page)).toEqual([])
    await expect.poll(() => page.evaluate(() => document.activeElement?.className.includes('new-project-card'))).toBe(true)
  })
})

describe('reduced motion', () => {
  // The pill's transform one frame after the tab changed: none when it jumps, a glide transform otherwise.
  async function pillAfterSwitch(page: Page) {
    return page.evaluate(async () => {
      const trigger = [...document.querySelectorAll<HTMLElement>('[data-slot=tabs-trigger]')].find((element) => element.textContent === 'Arkiverede')!
      trigger.focus()
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))
      const pill = trigger.querySelector('.dashboard-tab-pill')
      return pill ? getComputedStyle(pill).transform : 'missing'
    })
  }

  const cases: [string, HarnessOptions, boolean, boolean][] = [
    ['motion allowed', {}, false, true],
    ['the system asks for reduced motion', {}, true, false],
    ['the animations setting off', { motion: 'off' }, false, false],
  ]
  test.each(cases)('%s', async (_, options, reduced, moving) => {
    const page = await browser.newPage({ reducedMotion: reduced ? 'reduce' : 'no-preference' })
    await openDashboard(page, options)
    const still = page.locator('.dashboard-flip-slot > .flip-words-static')
    if (moving) expect(await still.count()).toBe(0)
    else expect([await page.locator('.dashboard-flip-slot > span').count(), await still.textContent()]).toEqual([1, 'projekt'])
    const transform = await pillAfterSwitch(page)
    expect(transform).not.toBe('missing')
    expect(transform !== 'none').toBe(moving)
  })
})

describe('look', () => {
  // What the browser computes for `declarations` on a probe inside `target`, which therefore sees its variables.
  function probe(target: Locator, declarations: Record<string, string>) {
    return target.evaluate((element, wanted) => {
      const test = document.createElement('div')
      element.append(test)
      for (const [property, value] of Object.entries(wanted)) test.style.setProperty(property, value)
      const style = getComputedStyle(test)
      const out = Object.fromEntries(Object.keys(wanted).map((property) => [property, style.getPropertyValue(property)]))
      test.remove()
      return out
    }, declarations)
  }
  const computed = (target: Locator, properties: string[]) =>
    target.evaluate((element, names) => {
      const style = getComputedStyle(element)
      return Object.fromEntries(names.map((property) => [property, style.getPropertyValue(property)]))
    }, properties)

  // The card paints its fill and ring as layers of its background and its resting shadows as its border image (see
  // dashboard-card-paint.e2e.ts); these variables hold what it paints.
  const drawnBy = (name: string) => ({
    'background-image': name === 'dark without a colour key' ? 'var(--card-glow), var(--card-fill)' : 'var(--card-fill)',
    'border-top-color': 'var(--card-ring)',
    'box-shadow': 'var(--card-shadow)',
  })
  const surfaces: [string, 'light' | 'dark', string, Record<string, string>][] = [
    [
      'light without a colour key',
      'light',
      'Skoleprojekt',
      {
        'background-image': 'linear-gradient(to right, var(--forge-from), var(--forge-to))',
        'border-top-color': 'var(--forge-ring)',
        'box-shadow': 'var(--forge-field-shadow), var(--forge-shadow)',
      },
    ],
    [
      'light with a colour key',
      'light',
      'Byggeri på Vestervej',
      {
        'background-image': 'linear-gradient(155deg, color-mix(in srgb, var(--task-pink) 52%, var(--surface)), var(--surface) 75%)',
        'border-top-color': 'color-mix(in srgb, var(--task-pink) 65%, var(--border))',
        'box-shadow': 'var(--forge-field-shadow), var(--forge-shadow)',
      },
    ],
    [
      'dark without a colour key',
      'dark',
      'Skoleprojekt',
      {
        'background-image':
          'radial-gradient(at 30% 0%, color-mix(in srgb, #6388bc 38%, transparent), transparent 76%), linear-gradient(to bottom, #1d1c26, #141414)',
        'border-top-color': '#ffffff1c',
        'box-shadow': 'inset 0 1px #ffffff0d, 0 8px 24px #00000026',
      },
    ],
    [
      'dark with a colour key',
      'dark',
      'Byggeri på Vestervej',
      {
        'background-image': 'linear-gradient(155deg, color-mix(in srgb, var(--task-dark-pink) 27%, var(--surface)), var(--surface) 75%)',
        'border-top-color': 'color-mix(in srgb, var(--task-dark-pink) 28%, var(--border))',
        'box-shadow': 'inset 0 1px #ffffff0d, 0 8px 24px #00000026',
      },
    ],
  ]
  test.each(['light', 'dark'] as const)('project card surfaces, %s', async (theme) => {
    const page = await browser.sharedPage()
    await openDashboard(page, { theme })
    for (const [name, , title, expected] of surfaces.filter((surface) => surface[1] === theme)) {
      const target = card(page, title)
      expect(await probe(target, drawnBy(name)), name).toEqual(await probe(target, expected))
    }
  })

  test('narrow windows change padding, search width and wrapping, never the greeting', async () => {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } })
    await openDashboard(page)
    const read = async () => ({
      padding: (await computed(page.locator('.dashboard'), ['padding']))['padding'],
      wrap: (await computed(page.locator('.dashboard-nav'), ['flex-wrap']))['flex-wrap'],
      search: (await computed(page.locator('.dashboard-search'), ['width']))['width'],
      greeting: (await computed(page.locator('.dashboard-heading h1'), ['font-size']))['font-size'],
    })
    expect(await read()).toEqual({ padding: '40px 30px', wrap: 'wrap', search: '135px', greeting: '35px' })
    await page.setViewportSize({ width: 1201, height: 900 })
    await expect.poll(read).toEqual({ padding: '64px 48px 25px', wrap: 'nowrap', search: '170px', greeting: '35px' })
  })
})
