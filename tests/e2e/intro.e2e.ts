import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, storeWorkspace, storedWorkspace, waitForDisplayFont, waitForWorkspace, workspaceFixture } from './app-fixtures'
import { pauseClock } from './support/clock'
import type { Settings } from '../../interface/model/schema'

const browser = useBrowser()

async function openIntro(page: Page, settings: Partial<Settings> = {}) {
  await storeWorkspace(page, workspaceFixture({ onboarded: false, animations: false, ...settings }))
  await openApp(page)
  await page.waitForSelector('.intro-screen')
}

/** The intro with motion on, under a paused clock that moves only when the test says so. */
async function openIntroOnClock(page: Page) {
  await seedStorage(page, workspaceFixture({ onboarded: false, animations: true }))
  await pauseClock(page)
  await openApp(page)
  await waitForWorkspace(page)
  await waitForDisplayFont(page)
  await page.clock.runFor(1300)
  await page.waitForSelector('.intro-screen')
}

const fortsaet = '.intro-controls > button:first-child'

/** A note's offset from its resting place, read from its transform. */
function offset(page: Page, selector: string): Promise<[number, number]> {
  return page.locator(selector).evaluate((note) => {
    const matrix = new DOMMatrix(getComputedStyle(note).transform)
    return [Math.round(matrix.m41), Math.round(matrix.m42)] as [number, number]
  })
}

async function onboarded(page: Page): Promise<boolean | undefined> {
  return (await storedWorkspace(page))?.settings.onboarded
}

describe('intro', { timeout: 120_000 }, () => {
  test('the slides: controls, dots, and the board of each step; back from the profile step lands on slide 3', async () => {
    const page = await browser.sharedPage()
    await openIntro(page)
    expect(await page.locator('[aria-label="Forrige trin"]').count()).toBe(0)
    const dots = page.locator('.intro-step-dots button')
    const current = () => dots.evaluateAll((all) => all.map((dot) => dot.getAttribute('aria-current')))
    expect(await dots.count()).toBe(3)
    expect(await current()).toEqual(['step', null, null])

    const slides = [
      { eyebrow: '01 / Dit overblik', label: 'Et projektboard med faser og opgaver', violet: [0, 0], blue: [185, 15], stack: 0, connection: 0 },
      { eyebrow: '02 / Dit flow', label: 'Et kort flyttes til næste dag og to kort stables', violet: [185, 18], blue: [0, 148], stack: 1, connection: 0 },
      { eyebrow: '03 / Dit næste skridt', label: 'To kort forbindes, og den første opgave afsluttes', violet: [0, 0], blue: [185, 130], stack: 0, connection: 1 },
    ]
    for (const [index, slide] of slides.entries()) {
      if (index > 0) await page.click(fortsaet)
      await page.waitForSelector(`.intro-board[aria-label="${slide.label}"]`)
      expect(await page.textContent('.intro-copy .intro-eyebrow')).toBe(slide.eyebrow)
      expect(await current()).toEqual([0, 1, 2].map((dot) => (dot === index ? 'step' : null)))
      await expect.poll(() => offset(page, '.intro-note.first')).toEqual(slide.violet)
      await expect.poll(() => offset(page, '.intro-note.blue')).toEqual(slide.blue)
      expect(await page.locator('.intro-stack').count(), slide.eyebrow).toBe(slide.stack)
      expect(await page.locator('.intro-connection').count(), slide.eyebrow).toBe(slide.connection)
      expect(await page.locator('[aria-label="Forrige trin"]').count()).toBe(index > 0 ? 1 : 0)
    }

    // Back from slide 3: the connection is gone at once.
    await page.click('[aria-label="Forrige trin"]')
    expect(await page.locator('.intro-connection').count()).toBe(0)
    await page.click(fortsaet)
    await page.click(fortsaet)
    await page.waitForSelector('.intro-profile')
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('onboarding-name')
    await page.fill('#onboarding-name', 'Ada')

    await page.click('.intro-profile-actions button:has-text("Se introduktion igen")')
    await page.waitForSelector('.intro-board[aria-label="To kort forbindes, og den første opgave afsluttes"]')
    expect(await current()).toEqual([null, null, 'step'])
    await page.click(fortsaet)
    expect(await page.inputValue('#onboarding-name')).toBe('Ada')
    expect(await onboarded(page)).toBe(false)
  })

  test('by keyboard alone to the dashboard: going back never drops the focus, and the typed name is kept and stored', async () => {
    const page = await browser.sharedPage()
    await openIntro(page)
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent?.trim())
    await page.focus(fortsaet)
    await page.keyboard.press('Enter')
    await page.waitForSelector('.intro-board[aria-label="Et kort flyttes til næste dag og to kort stables"]')
    await page.keyboard.press('Tab')
    expect(await focused()).toBe('Forrige trin')
    // Back to the first slide, where this button goes away.
    await page.keyboard.press('Enter')
    await page.waitForSelector('.intro-board[aria-label="Et projektboard med faser og opgaver"]')
    expect(await focused()).toBe('Fortsæt')
    for (let slide = 0; slide < 3; slide++) await page.keyboard.press('Enter')
    await page.waitForSelector('.intro-profile')
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('onboarding-name')
    await page.keyboard.type('Ada')
    await page.keyboard.press('Tab')
    await page.keyboard.press('Tab')
    expect(await focused()).toBe('Se introduktion igen')
    await page.keyboard.press('Enter')
    await page.waitForSelector('.intro-board[aria-label="To kort forbindes, og den første opgave afsluttes"]')
    await expect.poll(focused).toBe('Fortsæt')
    await page.keyboard.press('Enter')
    await page.waitForSelector('.intro-profile')
    expect(await page.inputValue('#onboarding-name')).toBe('Ada')
    await page.keyboard.press('Enter')
    await expect.poll(async () => (await storedWorkspace(page))?.settings.userName).toBe('Ada')
    expect(await onboarded(page)).toBe(true)
  })

  test('skipping reaches the profile step and writes nothing', async () => {
    const page = await browser.sharedPage()
    await openIntro(page)
    const before = await storedWorkspace(page)
    await page.click('.intro-skip')
    await page.waitForSelector('.intro-profile .forge-name-form')
    expect(await storedWorkspace(page)).toEqual(before)
    expect(await page.isDisabled('.forge-name-body > button[type=submit]')).toBe(true)
  })

  test('the theme chooser is a radio group: one Tab stop, the arrows move and choose, Enter on a row closes it', async () => {
    const page = await browser.sharedPage()
    await openIntro(page, { theme: 'light' })
    const focused = () => page.evaluate(() => `${document.activeElement?.getAttribute('role')}: ${document.activeElement?.getAttribute('aria-label')}`)
    const dark = () => page.evaluate(() => document.documentElement.classList.contains('dark'))
    await page.focus('.spectrum-header')
    await page.keyboard.press('Enter')
    await page.locator('.spectrum-options').waitFor()
    await page.keyboard.press('Tab')
    expect(await focused()).toBe('radio: Tema Light')
    for (const [key, to, isDark] of [
      ['ArrowDown', 'Tema Dark', true],
      ['ArrowRight', 'Tema System', false],
      ['ArrowDown', 'Tema Light', false],
      ['ArrowLeft', 'Tema System', false],
      ['ArrowUp', 'Tema Dark', true],
    ] as const) {
      await page.keyboard.press(key)
      expect(await focused(), key).toBe(`radio: ${to}`)
      expect(await page.getAttribute(`[aria-label="${to}"]`, 'aria-checked'), key).toBe('true')
      await expect.poll(dark).toBe(isDark)
    }
    // The group is one stop: back out to the header and in again lands on the chosen row.
    await page.keyboard.press('Shift+Tab')
    expect(await page.evaluate(() => document.activeElement?.classList.contains('spectrum-header'))).toBe(true)
    await page.keyboard.press('Tab')
    expect(await focused()).toBe('radio: Tema Dark')
    await page.keyboard.press('Tab')
    expect(await focused()).not.toMatch(/^radio/)
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Enter')
    await page.locator('.spectrum-options').waitFor({ state: 'detached' })
    expect(await page.evaluate(() => document.activeElement?.classList.contains('spectrum-header'))).toBe(true)
    expect(await page.locator('.spectrum-header small').textContent()).toBe('Dark valgt')
  })

  test('a padded name is trimmed in the preview and in storage, and the shell enters', async () => {
    const page = await browser.sharedPage()
    await openIntro(page)
    await page.click('.intro-skip')
    await page.fill('#onboarding-name', '  Ada  Lovelace  ')
    expect(await page.textContent('.forge-name-preview')).toBe('Hej, Ada  Lovelace. Godt at se dig.')
    await page.press('#onboarding-name', 'Enter')
    await page.waitForSelector('.app-shell.onboard-enter')
    await expect.poll(() => onboarded(page)).toBe(true)
    expect((await storedWorkspace(page))?.settings.userName).toBe('Ada  Lovelace')
  })

  test('a double click on "Fortsæt uden navn" finishes once', async () => {
    const page = await browser.newPage()
    await page.addInitScript(() => {
      const original = Storage.prototype.setItem
      ;(window as unknown as { onboardedWrites: number }).onboardedWrites = 0
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === 'vestrand-workspace' && JSON.parse(value).settings.onboarded === true) {
          ;(window as unknown as { onboardedWrites: number }).onboardedWrites += 1
        }
        return original.call(this, key, value)
      }
    })
    await openIntro(page, { userName: 'Bo' })
    await page.click('.intro-skip')
    await page.dblclick('.intro-profile-actions .intro-skip')
    await page.waitForSelector('.app-shell')
    await expect.poll(() => onboarded(page)).toBe(true)
    expect(await page.evaluate(() => (window as unknown as { onboardedWrites: number }).onboardedWrites)).toBe(1)
    expect((await storedWorkspace(page))?.settings.userName).toBe('Bo')
  })

  test('a stored name fills the field, draws the tick and greets', async () => {
    const page = await browser.sharedPage()
    await openIntro(page, { userName: 'Bo' })
    await page.click('.intro-skip')
    expect(await page.inputValue('#onboarding-name')).toBe('Bo')
    expect(await page.textContent('.forge-name-preview')).toBe('Hej, Bo. Godt at se dig.')
    await expect.poll(() => page.locator('.forge-name-field path').evaluate((tick) => getComputedStyle(tick).opacity)).toBe('1')
  })

  test('with motion on, the shell and the write follow the 0.45 s exit, the buttons disabled at full opacity meanwhile', async () => {
    const page = await browser.newPage()
    await openIntroOnClock(page)
    await page.click('.intro-skip')
    await page.waitForSelector('.intro-profile')
    await page.click('.intro-profile-actions .intro-skip')
    await page.clock.runFor(400)
    expect(await page.locator('.app-shell').count()).toBe(0)
    // Mid-exit the profile buttons are disabled and keep their full opacity.
    const buttons = await page.locator('.intro-profile-actions > button').evaluateAll((all) =>
      all.map((button) => [(button as HTMLButtonElement).disabled, getComputedStyle(button).opacity]),
    )
    expect(buttons).toEqual([
      [true, '1'],
      [true, '1'],
    ])
    expect(await onboarded(page)).toBe(false)
    await page.clock.runFor(150)
    await page.waitForSelector('.app-shell.onboard-enter')
    // The write waits for the next painted frame, which sits on the paused clock when the exit ended late in its run.
    await expect
      .poll(async () => {
        await page.clock.runFor(50)
        return onboarded(page)
      })
      .toBe(true)
  })

  test('after the entry animation a toast shows above a dialog and its backdrop', async () => {
    const page = await browser.newPage()
    await openIntroOnClock(page)
    await page.click('.intro-skip')
    await page.click('.intro-profile-actions .intro-skip')
    await page.clock.runFor(600)
    await page.waitForSelector('.app-shell.onboard-enter')
    await page.waitForFunction(() => document.querySelector('.app-shell')?.getAnimations().every((animation) => animation.playState === 'finished'))
    await page.click('.sidebar button:has-text("Sikkerhedskopier")')
    await page.click('[role=dialog] button:has-text("Opret backup nu")')
    const toast = page.locator('.toast', { hasText: 'Backup oprettet' })
    // The backup waits for the saves before it, whose steps may sit on the paused clock: it moves on while waiting.
    await expect
      .poll(async () => {
        await page.clock.runFor(50)
        return toast.isVisible()
      })
      .toBe(true)
    await page.clock.runFor(300)
    // The topmost element at the toast's centre and corners is the toast itself, not the backdrop or the dialog
    // (hit-testable for the check: a modal dialog turns pointer events off around it).
    const covered = await toast.evaluate((element) => {
      ;(element as HTMLElement).style.pointerEvents = 'auto'
      const box = element.getBoundingClientRect()
      const points = [[box.left + box.width / 2, box.top + box.height / 2], [box.left + 4, box.top + 4], [box.right - 4, box.bottom - 4]]
      return points.filter(([x, y]) => !element.contains(document.elementFromPoint(x, y))).length
    })
    expect(covered).toBe(0)
    await page.screenshot({ path: 'shots/toast-over-dialog.png' })
  })

  test('under the reduced-motion preference the connection shows drawn at once and the finish follows the click', async () => {
    const page = await browser.newPage()
    await page.emulateMedia({ reducedMotion: 'reduce' })
    await openIntroOnClock(page)
    await page.click(fortsaet)
    await page.click(fortsaet)
    await page.waitForSelector('.intro-connection path')
    await page.clock.runFor(20)
    // Drawn fully: the dash covers the whole path at once.
    const dash = await page.locator('.intro-connection path').evaluate((path) => getComputedStyle(path).strokeDasharray)
    expect(Number.parseFloat(dash.split(/[ ,]+/)[0]), dash).toBe(1)
    await page.click(fortsaet)
    await page.waitForSelector('.intro-profile')
    await page.click('.intro-profile-actions .intro-skip')
    await page.clock.runFor(50)
    await page.waitForSelector('.app-shell')
  })

  test('the connecting curve meets both card ports at every window width', async () => {
    const page = await browser.sharedPage()
    await page.setViewportSize({ width: 1280, height: 900 })
    await openIntro(page)
    await page.click(fortsaet)
    await page.click(fortsaet)
    await page.waitForSelector('.intro-connection path')
    const misses: Record<number, number[]> = {}
    for (const width of [1280, 1100, 1000, 861, 800]) {
      await page.setViewportSize({ width, height: 900 })
      // Screen distance from each end of the path to the centre of its port.
      misses[width] = await page.evaluate(() => {
        const path = document.querySelector<SVGPathElement>('.intro-connection path')!
        const matrix = path.getScreenCTM()!
        const end = (at: number) => new DOMPoint(path.getPointAtLength(at).x, path.getPointAtLength(at).y).matrixTransform(matrix)
        const centre = (selector: string) => {
          const box = document.querySelector(selector)!.getBoundingClientRect()
          return new DOMPoint(box.left + box.width / 2, box.top + box.height / 2)
        }
        const miss = (a: DOMPoint, b: DOMPoint) => Math.round(Math.hypot(a.x - b.x, a.y - b.y))
        return [miss(end(0), centre('.intro-note:not(.blue) .intro-port')), miss(end(path.getTotalLength()), centre('.intro-port.incoming'))]
      })
      if (width === 1000) await page.screenshot({ path: 'shots/intro-curve-1000.png' })
    }
    for (const width of Object.keys(misses)) expect(Math.max(...misses[Number(width)]), `${width} px: ${misses[Number(width)]}`).toBeLessThanOrEqual(4)
  })

  test('look: board scale by width, profile paddings by height, dots, "Fortsæt" by theme', async () => {
    const page = await browser.sharedPage()
    await page.setViewportSize({ width: 1100, height: 900 })
    await openIntro(page, { theme: 'light' })
    const board = () =>
      page.locator('.intro-board').evaluate((el) => [getComputedStyle(el).width, getComputedStyle(el).transform])
    expect(await board()).toEqual(['560px', 'matrix(0.85, 0, 0, 0.85, 0, 0)'])
    // Each card wears its own gradient, never a colour of the task palette.
    const cards = await page.locator('.intro-note').evaluateAll((all) => all.map((card) => getComputedStyle(card).backgroundImage))
    expect(cards).toEqual([
      'linear-gradient(145deg, rgb(227, 213, 250), rgb(244, 237, 255))',
      'linear-gradient(145deg, rgb(212, 227, 251), rgb(237, 245, 255))',
    ])
    await page.setViewportSize({ width: 860, height: 900 })
    expect(await board()).toEqual(['640px', 'none'])

    const dotWidths = await page.locator('.intro-step-dots button').evaluateAll((all) => all.map((dot) => getComputedStyle(dot).width))
    expect(dotWidths).toEqual(['22px', '6px', '6px'])

    const button = () =>
      page.locator(fortsaet).evaluate((el) => [getComputedStyle(el).backgroundImage, getComputedStyle(el).color])
    expect(await button()).toEqual(['linear-gradient(140deg, rgb(149, 113, 213), rgb(99, 66, 160))', 'rgb(255, 255, 255)'])
    await page.click('.spectrum-header')
    await page.click('[aria-label="Tema Dark"]')
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    expect(await button()).toEqual(['linear-gradient(rgb(250, 250, 250), rgb(212, 212, 212))', 'rgb(23, 23, 23)'])

    await page.setViewportSize({ width: 1280, height: 760 })
    await page.click('.intro-skip')
    const paddings = await page.locator('.intro-profile-content').evaluate((el) => [getComputedStyle(el).paddingTop, getComputedStyle(el).paddingBottom])
    expect(paddings).toEqual(['24px', '18px'])
    expect(await page.locator('.intro-profile-stage').evaluate((el) => getComputedStyle(el).minHeight)).toBe('325px')

    // The name form's submit button: the kit's default colours with the intro's own text colour, in both themes.
    const submit = () => page.locator('.forge-name-body > button').evaluate((el) => getComputedStyle(el).color)
    expect(await submit()).toBe('rgb(23, 23, 23)')
    await page.evaluate(() => document.documentElement.classList.remove('dark'))
    expect(await submit()).toBe('rgb(255, 255, 255)')
  })
})
