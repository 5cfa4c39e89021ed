import { afterAll, describe, expect, test } from 'vitest'
import type { BrowserContext, BrowserContextOptions, Locator, Page } from 'playwright-core'
import { taskPalettes } from '../../interface/model/colors'
import { openHarness, useBrowser } from './support/browser'
import { stopClock } from './support/clock'

// The folder card on the dashboard's harness page ("Mange" holds seven projects, "Tom mappe" none and stores its colour
// in capitals): peeking, the open folder, closing, reduced motion, a disabled card, the folder dialogs and the sheet's
// folder rules. One page per kind of device, shared by the cases; the dashboards run on Playwright's clock, so closing
// can be timed.
const browser = useBrowser()

const devices = {
  fine: {},
  touch: { hasTouch: true },
  reduced: { reducedMotion: 'reduce' },
  // The card alone, on the real clock: the press spring does not run on Playwright's.
  plain: {},
} satisfies Record<string, BrowserContextOptions>
type Device = keyof typeof devices

const contexts = new Map<Device, Promise<BrowserContext>>()
const pages = new Map<string, Promise<Page>>()

function contextFor(device: Device): Promise<BrowserContext> {
  let context = contexts.get(device)
  if (!context) {
    context = (async () => {
      const opened = await browser.browser.newContext({ viewport: { width: 1440, height: 900 }, ...devices[device] })
      // Installed before any page loads, so every timer and frame of the pages runs on a clock the tests can stop.
      if (device !== 'plain') await opened.clock.install()
      return opened
    })()
    contexts.set(device, context)
  }
  return context
}

function harnessPage(device: Device, name: string, query: Record<string, string>, ready: string): Promise<Page> {
  const key = `${device} ${name}`
  let page = pages.get(key)
  if (!page) {
    page = (async () => {
      const opened = await (await contextFor(device)).newPage()
      await openHarness(opened, name, { query })
      await opened.locator(ready).first().waitFor()
      return opened
    })()
    pages.set(key, page)
  }
  return page
}

afterAll(async () => {
  for (const context of contexts.values()) await (await context).close()
})

/** The shared dashboard of a device, with the pointer parked in a corner and nothing focused. */
async function fresh(device: Device = 'fine'): Promise<Page> {
  const page = await harnessPage(device, 'dashboard', { seed: 'folders' }, '.folder-chip')
  await page.mouse.move(1, 1)
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
  return page
}

const chip = (page: Page, id: string) => page.locator(`.folder-chip[data-folder-id="${id}"]`)
// The card's name begins with what its front shows and ends with what it does.
const cardButton = (page: Page, name: string) => page.getByRole('button', { name: new RegExp(`^${name} \\d+ projekt.* Åbn mappe$`) })
const state = <T>(page: Page, read: string) =>
  page.evaluate((body) => new Function('s', `return ${body}`)(window.dashboardHarness.store.getState()), read) as Promise<T>
const historyLength = (page: Page) => state<number>(page, 's.history.length')
const workspaceText = (page: Page) => state<string>(page, 'JSON.stringify(s.workspace)')
const isFocused = (locator: Locator) => locator.evaluate((element) => element === document.activeElement)
const bodyOverflow = (page: Page) => page.evaluate(() => document.body.style.overflow)
// Springs settle in wall time, but a loaded two-core machine may draw few frames meanwhile.
const slow = { timeout: 15_000 }

/** Resolves once the page has drawn `count` more frames; never call it while the clock is paused. */
const frames = (page: Page, count = 2) =>
  page.evaluate(
    (left) =>
      new Promise<void>((done) => {
        const step = () => (--left <= 0 ? done() : requestAnimationFrame(step))
        requestAnimationFrame(step)
      }),
    count,
  )

// Rounded to hundredths, with minus zero made plain zero.
const round = (value: number) => Math.round(value * 100) / 100 + 0

/** Where a flat transform puts an element: shift, turn, scale, and its opacity. */
async function flatPose(locator: Locator) {
  const [a, b, e, f, opacity] = await locator.evaluate((element) => {
    const style = getComputedStyle(element)
    const m = new DOMMatrix(style.transform)
    return [m.a, m.b, m.e, m.f, Number(style.opacity)]
  })
  return { x: round(e), y: round(f), rotate: round((Math.atan2(b, a) * 180) / Math.PI), scale: round(Math.hypot(a, b)), opacity: round(opacity) }
}

/** How far a plate has turned about its horizontal axis, in degrees. */
async function tilt(locator: Locator) {
  const [m22, m23] = await locator.evaluate((element) => {
    const m = new DOMMatrix(getComputedStyle(element).transform)
    return [m.m22, m.m23]
  })
  return round((Math.atan2(m23, m22) * 180) / Math.PI)
}

/** Stops the page's clock, runs `body`, and lets time flow again whatever happens. */
async function withClockStopped(page: Page, body: () => Promise<void>) {
  await stopClock(page)
  try {
    await body()
  } finally {
    await page.clock.resume()
  }
}

// The first of five previews, at rest and spread.
const restPose = { x: -88, y: 8, rotate: -12, scale: 0.88, opacity: 0.58 }
const spreadPose = { x: -123.2, y: 0, rotate: -15.6, scale: 0.9, opacity: 0.76 }

describe('peeking', () => {
  test('the pointer peeks only with fine hover; keyboard focus peeks on both, and focus given back after closing does not', async () => {
    const rows = [
      ['fine', true],
      ['touch', false],
    ] as const
    for (const [device, hoverPeeks] of rows) {
      const page = await fresh(device)
      expect(await page.evaluate(() => matchMedia('(hover: hover) and (pointer: fine)').matches), device).toBe(hoverPeeks)
      const button = cardButton(page, 'Mange')
      await button.hover()
      await frames(page)
      expect(await button.getAttribute('data-open'), `${device}: pointer over the card`).toBe(String(hoverPeeks))

      await page.getByRole('button', { name: 'Ny mappe' }).focus()
      await page.keyboard.press('Tab')
      expect(await isFocused(button), device).toBe(true)
      await expect.poll(() => button.getAttribute('data-open'), { message: `${device}: keyboard focus` }).toBe('true')
      // The focus leaves while the pointer still rests on the card: only a hover that counted keeps the peek.
      await page.keyboard.press('Shift+Tab')
      await frames(page)
      expect(await button.getAttribute('data-open'), `${device}: focus gone, pointer still there`).toBe(String(hoverPeeks))
      await page.mouse.move(1, 1)
      await expect.poll(() => button.getAttribute('data-open'), { message: `${device}: pointer gone` }).toBe('false')

      await button.click()
      await page.getByRole('dialog', { name: 'Mange' }).waitFor()
      await page.mouse.move(1, 1)
      await page.keyboard.press('Escape')
      await expect.poll(() => isFocused(button), { ...slow, message: `${device}: focus back` }).toBe(true)
      await frames(page)
      expect(await button.getAttribute('data-open'), `${device}: focus given back`).toBe('false')
    }
  })

  test('peeking tilts the plates and spreads the fan; under reduced motion they stay flat and closing finishes at once', async () => {
    const rows = [
      ['fine', true],
      ['reduced', false],
    ] as const
    for (const [device, moving] of rows) {
      const page = await fresh(device)
      const button = cardButton(page, 'Mange')
      const back = button.locator('.folder-back-plate')
      const front = button.locator('.folder-front-plate')
      const first = button.locator('.folder-fan-preview').first()
      await expect.poll(() => flatPose(first), { ...slow, message: `${device}: at rest` }).toEqual(restPose)

      await button.hover()
      await expect.poll(() => button.getAttribute('data-open')).toBe('true')
      if (moving) {
        await expect.poll(() => tilt(back), slow).toBe(15)
        await expect.poll(() => tilt(front), slow).toBe(-25)
        await expect.poll(() => flatPose(first), slow).toEqual(spreadPose)
      } else {
        // Long enough for a spring to have started.
        await frames(page, 4)
        expect([await tilt(back), await tilt(front), await flatPose(first)], device).toEqual([0, 0, restPose])
      }

      await button.click()
      const dialog = page.getByRole('dialog', { name: 'Mange' })
      await expect.poll(() => isFocused(dialog.getByRole('button', { name: 'Luk Mange' })), slow).toBe(true)
      await page.mouse.move(1, 1)
      const panel = page.locator('.folder-dialog')
      await withClockStopped(page, async () => {
        await page.keyboard.press('Escape')
        // No time passes on the page: a flight back into the fan stays unfinished, only an instant close is done.
        if (moving) {
          await expect.poll(() => panel.getAttribute('aria-hidden'), { message: device }).toBe('true')
          // A click on the card while it closes, through the fading backdrop, expands it again.
          const box = (await button.boundingBox())!
          await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2)
          await expect.poll(() => button.getAttribute('data-expanded'), { message: 'clicked while closing' }).toBe('true')
          expect(await panel.getAttribute('aria-hidden')).toBeNull()
          await page.mouse.move(1, 1)
          await page.keyboard.press('Escape')
          await expect.poll(() => panel.getAttribute('aria-hidden')).toBe('true')
        } else await expect.poll(() => panel.count(), { message: `${device}: closed with no time passed` }).toBe(0)
        await page.clock.runFor(600)
        await expect.poll(() => panel.count(), { message: device }).toBe(0)
        await expect.poll(() => isFocused(button), { message: device }).toBe(true)
        expect(await button.getAttribute('data-open'), device).toBe('false')
      })
    }
  })
})

describe('the open folder', () => {
  test('seven projects: five in the fan, seven tiles in the dialog; opening one restores the body overflow', async () => {
    const page = await fresh()
    const button = cardButton(page, 'Mange')
    const names = Array.from({ length: 7 }, (_, i) => `Mappeprojekt ${i + 1}`)
    expect(await button.locator('.folder-fan-preview strong').allTextContents()).toEqual(names.slice(0, 5))
    expect(await button.locator('.folder-front-footer').textContent()).toBe('7 projekterDit samlede overblik')

    await page.evaluate(() => (document.body.style.overflow = 'clip'))
    await button.click()
    const dialog = page.getByRole('dialog', { name: 'Mange' })
    // Each tile is named by what it shows, then what it does.
    await expect
      .poll(async () => (await dialog.locator('.folder-expanded-grid').ariaSnapshot()).split('\n').filter((line) => line.startsWith('- button')))
      .toEqual(names.map((name) => `- button "${name} 2 opgaver Åbn projekt":`))
    await expect.poll(() => button.locator('.folder-fan-preview').count()).toBe(0)
    expect(await bodyOverflow(page)).toBe('hidden')

    // The seventh never stood in the fan.
    await dialog.getByRole('button', { name: 'Mappeprojekt 7 2 opgaver Åbn projekt' }).click()
    await expect.poll(() => state(page, 's.projectId')).toBe('p-member-7')
    expect(await page.locator('.project-stand-in').getAttribute('data-project-id')).toBe('p-member-7')
    expect(await bodyOverflow(page)).toBe('clip')
    expect(await page.locator('.folder-dialog').count()).toBe(0)

    await page.evaluate(() => {
      document.body.style.overflow = ''
      window.dashboardHarness.store.getState().closeProject()
    })
    await cardButton(page, 'Mange').waitFor()
  })

  test('an empty folder shows the empty state, and closing it finishes by the 550 ms fallback', async () => {
    const page = await fresh()
    const button = cardButton(page, 'Tom mappe')
    expect(await button.locator('.folder-fan-preview').count()).toBe(0)
    expect(await button.locator('.folder-front-footer').textContent()).toBe('0 projekterTræk projekter hertil')

    await button.click()
    const dialog = page.getByRole('dialog', { name: 'Tom mappe' })
    const empty = dialog.locator('.folder-empty-state')
    expect(await empty.locator('strong').textContent()).toBe('Plads til dine projekter')
    expect(await empty.locator('p').textContent()).toBe('Træk et projekt ind i mappen fra startsiden.')
    expect(await dialog.locator('.folder-expanded-project').count()).toBe(0)
    await expect.poll(() => isFocused(dialog.getByRole('button', { name: 'Luk Tom mappe' })), slow).toBe(true)
    await expect.poll(() => dialog.locator('.folder-expanded-panel').evaluate((panel) => getComputedStyle(panel).opacity), slow).toBe('1')

    const back = empty.getByRole('button', { name: 'Tilbage til projekterne' })
    const panel = page.locator('.folder-dialog')
    await withClockStopped(page, async () => {
      await back.click()
      await expect.poll(() => panel.getAttribute('aria-hidden')).toBe('true')
      await page.clock.runFor(549)
      expect(await panel.count(), 'closing at 549 ms').toBe(1)
      await page.clock.runFor(1)
      await expect.poll(() => panel.count(), { message: 'closed at 550 ms' }).toBe(0)
      // The next frame gives the focus back, without a peek.
      await page.clock.runFor(20)
      await expect.poll(() => isFocused(button)).toBe(true)
      expect(await button.getAttribute('data-open')).toBe('false')
    })
  })

  test('a disabled card neither presses, peeks nor expands, and reports nothing', async () => {
    const page = await harnessPage('plain', 'dashboard-folder-card', {}, '.expanding-folder-card')
    const rows = [
      ['Åben', true],
      ['Låst', false],
    ] as const
    for (const [title, live] of rows) {
      await page.mouse.move(1, 1)
      await page.evaluate(() => (window.folderCardCalls.length = 0))
      const button = page.getByRole('button', { name: new RegExp(`^${title} `) })
      await button.hover()
      await frames(page)
      expect(await button.getAttribute('data-open'), `${title}: hovered`).toBe(String(live))

      await page.mouse.down()
      if (live) await expect.poll(() => flatPose(button).then((pose) => pose.scale), slow).toBeLessThan(0.99)
      else {
        await frames(page, 4)
        expect((await flatPose(button)).scale, `${title}: pressed`).toBe(1)
      }
      await page.mouse.up()
      await frames(page)
      expect(await page.getByRole('dialog', { name: title }).count(), `${title}: clicked`).toBe(live ? 1 : 0)
      expect(await button.getAttribute('data-expanded'), title).toBe(String(live))
      const calls = await page.evaluate((card) => window.folderCardCalls.filter((call) => call.startsWith(`${card} `)), title)
      if (live) expect(calls).toEqual(expect.arrayContaining([`${title} open true`, `${title} click`, `${title} expanded true`]))
      else expect(calls, title).toEqual([])
      if (live) {
        await page.keyboard.press('Escape')
        await expect.poll(() => page.getByRole('dialog').count(), slow).toBe(0)
      }
    }
  })
})

describe('folder rules of the style sheet', () => {
  test('the settings button shows only while its folder is hovered or holds the focus', async () => {
    const page = await fresh()
    const settings = chip(page, 'f-many').locator('.folder-settings')
    const cases: [string, () => Promise<unknown>, string][] = [
      ['at rest', async () => {}, '0'],
      ['hovered', () => chip(page, 'f-many').locator('.folder-front-title').hover(), '1'],
      ['another folder hovered', () => chip(page, 'f-empty').locator('.folder-front-title').hover(), '0'],
      [
        'focus within',
        async () => {
          await page.getByRole('button', { name: 'Ny mappe' }).focus()
          await page.keyboard.press('Tab')
        },
        '1',
      ],
    ]
    for (const [name, act, opacity] of cases) {
      await fresh()
      await act()
      await expect.poll(() => settings.evaluate((element) => getComputedStyle(element).opacity), { ...slow, message: name }).toBe(opacity)
    }
  })

  test('hovered, the description ends before the settings button; previews wrap names without splitting short words', async () => {
    const page = await fresh()
    await chip(page, 'f-many').locator('.folder-front-title').hover()
    const settings = chip(page, 'f-many').locator('.folder-settings')
    await expect.poll(() => settings.evaluate((element) => getComputedStyle(element).opacity), slow).toBe('1')
    const clearance = await chip(page, 'f-many').evaluate((card) => {
      const text = card.querySelector('.folder-front-footer > span:last-child')!.getBoundingClientRect()
      const button = card.querySelector('.folder-settings')!.getBoundingClientRect()
      return button.left - text.right
    })
    expect(clearance).toBeGreaterThanOrEqual(0)
    const wrapping = await chip(page, 'f-many').locator('.folder-project-preview strong').first().evaluate((name) => [getComputedStyle(name).wordBreak, getComputedStyle(name).overflowWrap])
    expect(wrapping).toEqual(['normal', 'anywhere'])
    await page.screenshot({ path: 'shots/folder-card-hover.png' })
  })

  test('a preview without a colour key takes the blue task colour, one with a key its own, in both themes', async () => {
    const page = await fresh()
    // The workspace keeps the default palette; its colours as the style engine reports them.
    const rgb = (hex: string) => `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ')})`
    const previews = chip(page, 'f-many').locator('.folder-fan-preview .folder-project-preview')
    try {
      for (const theme of ['light', 'dark'] as const) {
        const colours = taskPalettes.balanced[theme]
        await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), theme === 'dark')
        const shown = await previews.evaluateAll((spans) => spans.slice(0, 2).map((span) => getComputedStyle(span).backgroundColor))
        expect(shown, theme).toEqual([rgb(colours.blue), rgb(colours.pink)])
      }
    } finally {
      await page.evaluate(() => document.documentElement.classList.remove('dark'))
    }
  })

  test('a dragged project outlines the folder under it, also over its own parts, and the outline goes on leaving', async () => {
    const page = await fresh()
    const target = chip(page, 'f-many')
    const outline = () =>
      target.locator('.flow-project-folder').evaluate((element) => {
        const style = getComputedStyle(element)
        return `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor} ${style.outlineOffset} ${style.filter}`
      })
    const active = () => target.evaluate((element) => element.classList.contains('folder-drop-active'))
    const centre = async (locator: Locator, dy = 0) => {
      const box = (await locator.boundingBox())!
      return [box.x + box.width / 2, box.y + (dy ? dy : box.height / 2)] as const
    }
    // The web view skips drag-over events while it is busy, so the pointer keeps moving a pixel until one lands.
    const dragTo = async (locator: Locator, dy = 0) => {
      const [x, y] = await centre(locator, dy)
      let nudge = 0
      return () => page.mouse.move(x + (nudge++ % 4), y).then(active)
    }
    const before = await workspaceText(page)

    await page.locator('.project-card', { hasText: 'Løst projekt' }).hover()
    await page.mouse.down()
    try {
      await expect.poll(await dragTo(target.locator('.folder-front-title'))).toBe(true)
      expect(await outline()).toBe('solid 2px rgb(160, 121, 212) 6px brightness(1.08)')
      // The chip's own parts: a preview standing above the plates, then the settings button.
      const parts: [string, Locator, number][] = [
        ['preview', target.locator('.folder-fan-preview').nth(2), 6],
        ['settings', target.locator('.folder-settings'), 0],
      ]
      for (const [name, part, dy] of parts) {
        const move = await dragTo(part, dy)
        for (let i = 0; i < 4; i++) expect(await move(), name).toBe(true)
      }
      await expect.poll(await dragTo(page.getByRole('button', { name: 'Alle projekter' }))).toBe(false)
      expect(await outline()).toMatch(/^none /)
    } finally {
      await page.mouse.up()
    }
    expect(await workspaceText(page)).toBe(before)
  })
})

describe('folder dialogs', () => {
  test('"Ny mappe" passes over a palette colour a folder stores in capitals', async () => {
    const page = await fresh()
    await page.getByRole('button', { name: 'Ny mappe' }).click()
    const dialog = page.getByRole('dialog', { name: 'Ny mappe' })
    expect(await dialog.getByLabel('Mappefarve Orange').isChecked()).toBe(true)
    expect(await dialog.getByLabel('Egen mappefarve').inputValue()).toBe('#c77922')
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
  })

  test('the rename dialog: saving unchanged adds no history entry, a new name one that undo reverts', async () => {
    const page = await fresh()
    const rows: [string, () => Promise<void>, string | null, number][] = [
      [
        'unchanged, from the settings menu',
        async () => {
          await chip(page, 'f-empty').getByRole('button', { name: 'Mappeindstillinger Tom mappe' }).click()
          await page.getByRole('menuitem', { name: 'Omdøb mappe' }).click()
        },
        null,
        0,
      ],
      [
        'renamed, from the context menu',
        async () => {
          await chip(page, 'f-empty').locator('.folder-front-title').click({ button: 'right' })
          await page.getByRole('menuitem', { name: 'Redigér farve' }).click()
        },
        '  Tom kasse  ',
        1,
      ],
    ]
    for (const [name, open, newName, added] of rows) {
      await fresh()
      const before = await workspaceText(page)
      const entries = await historyLength(page)
      await open()
      const dialog = page.getByRole('dialog', { name: 'Omdøb mappe' })
      expect(await dialog.getByLabel('Mappenavn').inputValue(), name).toBe('Tom mappe')
      if (newName !== null) await dialog.getByLabel('Mappenavn').fill(newName)
      await dialog.getByRole('button', { name: 'Gem mappenavn' }).click()
      await dialog.waitFor({ state: 'detached' })
      expect(await historyLength(page), name).toBe(entries + added)
      if (added) {
        expect(await state(page, 's.workspace.folders.find((f) => f.id === "f-empty")'), name).toEqual({ id: 'f-empty', name: 'Tom kasse', color: '#77708F' })
        await page.evaluate(() => window.dashboardHarness.store.getState().undo())
      }
      expect(await workspaceText(page), name).toBe(before)
    }
  })
})
