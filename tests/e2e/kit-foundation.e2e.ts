import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const style = (page: Page, selector: string, property: string) =>
  page.$eval(selector, (element, name) => getComputedStyle(element).getPropertyValue(name), property)

const setRoot = (page: Page, change: { palette?: boolean; dark?: boolean; scale?: string }) =>
  page.evaluate(({ palette, dark, scale }) => {
    const root = document.documentElement
    if (palette) {
      root.dataset.taskPalette = 'vivid'
      root.style.setProperty('--task-blue', '#102030')
      root.style.setProperty('--task-dark-blue', '#405060')
    }
    if (dark !== undefined) root.classList.toggle('dark', dark)
    if (scale) root.style.setProperty('--ui-scale', scale)
  }, change)

describe('design tokens', () => {
  test('colour tokens switch below a .dark element and on a dark root', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    expect(await style(page, '#token-probe', 'background-color')).toBe('rgb(53, 53, 62)')
    expect(await style(page, '#dark-token-probe', 'background-color')).toBe('rgb(227, 227, 235)')
    expect(await style(page, '#dark-token-probe', 'color')).toBe('rgba(255, 255, 255, 0.6)')
    expect(await style(page, 'body', 'background-color')).toBe('rgb(248, 248, 250)')

    await openHarness(page, 'foundation', { theme: 'dark' })
    expect(await style(page, 'body', 'background-color')).toBe('rgb(12, 12, 13)')
    expect(await style(page, 'body', 'color')).toBe('rgb(234, 234, 239)')
    expect(await style(page, '#token-probe', 'background-color')).toBe('rgb(227, 227, 235)')
    // The same in both themes.
    expect(await style(page, 'html', '--destructive')).toBe('#b65159')
    expect(await style(page, 'html', '--shadow-small')).toBe('0 2px 6px #27273005')
    expect(await style(page, '#key-cap', 'color')).toBe('rgba(255, 255, 255, 0.6)')
  })

  test('colour-key classes take the task palette from the root, in both themes', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    expect(await style(page, '#key-blue', 'background-color')).toBe('rgb(225, 235, 250)')
    await setRoot(page, { palette: true })
    expect(await style(page, '#key-blue', 'background-color')).toBe('rgb(16, 32, 48)')
    await setRoot(page, { dark: true })
    expect(await style(page, '#key-blue', 'background-color')).toBe('rgb(16, 32, 48)')
  })

  test('the interface scale zooms the page, and drag cursors are valid images', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    const width = () => page.$eval('#drag-probe', (element) => element.getBoundingClientRect().width)
    expect(await width()).toBe(100)
    await setRoot(page, { scale: '1.5' })
    expect(await width()).toBe(150)
    expect(await style(page, '#drag-probe', 'cursor')).toMatch(/^url\("data:image\/svg\+xml,.*"\) 16 15, grab$/)
  })

  test('the dark variant matches descendants of .dark, not the .dark element itself', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    expect(await style(page, '#dark-scope', 'background-color')).toBe('rgba(0, 0, 0, 0)')
    expect(await style(page, '#dark-descendant', 'background-color')).toBe('rgb(182, 81, 89)')
  })

  test('radius utilities scale the radius token and ease-out takes the application curve', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    expect(await style(page, '#token-probe', 'border-top-left-radius')).toBe('9.6px')
    expect(await style(page, '#utility-ease', 'transition-timing-function')).toBe('cubic-bezier(0.16, 1, 0.3, 1)')
  })
})

describe('keyboard focus', () => {
  test('shows the ring outline on keyboard focus despite outline utilities, not on a mouse press', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    await page.click('#first-button')
    expect(await style(page, '#first-button', 'outline-style')).toBe('none')

    await page.keyboard.press('Tab')
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('plain-button')
    expect(await style(page, '#plain-button', 'outline')).toBe('rgb(107, 107, 126) solid 2px')
    expect(await style(page, '#plain-button', 'outline-offset')).toBe('3px')

    await page.keyboard.press('Tab')
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('plain-link')
    expect(await style(page, '#plain-link', 'outline-style')).toBe('solid')
  })
})

describe('motion', () => {
  const spinning = ['#spinner', '#dialog-probe', '#closing-dialog-probe']

  test('kit keyframes play with motion on', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation')
    expect(await style(page, '#spinner', 'animation-name')).toBe('spin')
    expect(await style(page, '#spinner', 'animation-iteration-count')).toBe('infinite')
    expect(await style(page, '#dialog-probe', 'animation-name')).toBe('modal-in')
    expect(await style(page, '#closing-dialog-probe', 'animation-name')).toBe('modal-out')
  })

  test('the no-motion root class stops every animation and transition', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'foundation', { motion: 'off' })
    for (const selector of spinning) expect(await style(page, selector, 'animation-name')).toBe('none')
    expect(await style(page, '#utility-ease', 'transition-property')).toBe('none')
    const angle = () => page.$eval('#spinner', (element) => getComputedStyle(element).transform)
    const before = await angle()
    await page.waitForTimeout(150)
    expect(await angle()).toBe(before)
  })

  test('the reduced-motion request shortens animations to one instant run', async () => {
    const page = await browser.sharedPage()
    await page.emulateMedia({ reducedMotion: 'reduce' })
    await openHarness(page, 'foundation')
    for (const selector of spinning) {
      expect(await style(page, selector, 'animation-duration')).toBe('1e-05s')
      expect(await style(page, selector, 'animation-iteration-count')).toBe('1')
    }
    expect(await style(page, '#spinner', 'animation-name')).toBe('spin')
  })
})

describe('display font', () => {
  test('the shipped app loads Cal Sans from /assets/ and draws intermediate weights', async () => {
    const page = await browser.newPage()
    const fonts: string[] = []
    page.on('response', (response) => {
      if (response.url().endsWith('.woff2')) fonts.push(new URL(response.url()).pathname)
    })
    await openApp(page)
    const faces = await page.evaluate(async () => (await document.fonts.load('500 16px "Cal Sans"')).length)
    expect(faces).toBe(1)
    expect(fonts).toEqual([expect.stringMatching(/^\/assets\/CalSansVF-[\w-]+\.woff2$/)])

    const widths = await page.evaluate(() =>
      [400, 550, 700].map((weight) => {
        const probe = document.createElement('span')
        probe.textContent = 'Vestrand procesplan'
        probe.style.cssText = `font: ${weight} 40px "Cal Sans", sans-serif; position: absolute`
        document.body.append(probe)
        return probe.getBoundingClientRect().width
      }),
    )
    expect(widths[0]).toBeLessThan(widths[1])
    expect(widths[1]).toBeLessThan(widths[2])
    expect(await page.evaluate(() => getComputedStyle(document.body).fontSize)).toBe('13px')
  })
})
