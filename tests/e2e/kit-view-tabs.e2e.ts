import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const indicatorState = (page: Page) =>
  page.evaluate(() => {
    const all = [...document.querySelectorAll<HTMLElement>('.forge-tab-indicator')]
    return all.map((el) => ({
      tab: el.closest('[data-slot=tabs-trigger]')!.textContent,
      transform: getComputedStyle(el).transform,
    }))
  })

/** Records the indicators of the frames that follow the next tab change. */
async function startSampling(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as { frames: Promise<{ tab: string; transform: string }[][]> }
    w.frames = new Promise((resolve) => {
      const frames: { tab: string; transform: string }[][] = []
      const list = document.querySelector('.forge-tabs [data-slot=tabs-list]')!
      const sample = () => {
        frames.push(
          [...document.querySelectorAll<HTMLElement>('.forge-tab-indicator')].map((el) => ({
            tab: el.closest('[data-slot=tabs-trigger]')!.textContent!,
            transform: getComputedStyle(el).transform,
          })),
        )
        if (frames.length < 12) requestAnimationFrame(sample)
        else resolve(frames)
      }
      new MutationObserver((_, observer) => {
        observer.disconnect()
        requestAnimationFrame(sample)
      }).observe(list, { subtree: true, childList: true })
    })
  })
  return () => page.evaluate(() => (window as unknown as { frames: Promise<{ tab: string; transform: string }[][]> }).frames)
}

describe('ViewTabs', () => {
  test('one indicator sits behind the current view and glides to the chosen one', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation')
    expect(await page.getAttribute('[data-slot=tabs-list].h-full', 'aria-label')).toBe('Visning')
    expect(await indicatorState(page)).toEqual([{ tab: 'Kalender', transform: 'none' }])

    const samples = await startSampling(page)
    await page.click('.forge-tab:has-text("Tidslinje")')
    expect(await page.textContent('#view-changes')).toBe('timeline')
    // Every frame shows exactly one indicator, in the new tab, displaced towards the old one at first.
    const frames = await samples()
    expect(frames.every((frame) => frame.length === 1 && frame[0].tab === 'Tidslinje')).toBe(true)
    expect(frames.some((frame) => frame[0].transform !== 'none')).toBe(true)
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.forge-tab-indicator')!).transform === 'none')
  })

  test('with the animations setting off the indicator jumps', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { motion: 'off' })
    const samples = await startSampling(page)
    await page.click('.forge-tab:has-text("Tidslinje")')
    for (const frame of await samples()) expect(frame).toEqual([{ tab: 'Tidslinje', transform: 'none' }])
  })

  test('arrow keys move between views and choose them, wrapping at the ends', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { motion: 'off' })
    await page.focus('.forge-tab[data-state=active]')
    // One key at a time: each choice re-renders the tabs before the next key may move on.
    const expected = ['work', 'work,board', 'work,board,work']
    for (const [index, key] of ['ArrowRight', 'ArrowRight', 'ArrowLeft'].entries()) {
      await page.keyboard.press(key)
      await page.waitForFunction((text) => document.querySelector('#view-changes')?.textContent === text, expected[index])
    }
    expect(await page.textContent('#view-changes')).toBe('work,board,work')
    expect(await indicatorState(page)).toEqual([{ tab: 'Arbejde', transform: 'none' }])
  })

  test.each([
    [1200, '10px', '8px', '5px'],
    [1201, '11px', '11px', '7px'],
  ])('at %i px wide the tabs use %s text, %s side padding and a %s label gap', async (width, font, padding, gap) => {
    const page = await browser.newPage({ viewport: { width, height: 700 } })
    await openHarness(page, 'kit-navigation', { motion: 'off' })
    const look = await page.$eval('.forge-tab', (el) => {
      const s = getComputedStyle(el)
      return [s.fontSize, s.paddingLeft, getComputedStyle(el.querySelector('.forge-tab-label')!).columnGap]
    })
    expect(look).toEqual([font, padding, gap])
  })

  test('the current tab is 34 px high, in the foreground colour and weight 550; the others muted at 450', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { motion: 'off' })
    const looks = await page.$$eval('.forge-tab', (tabs) =>
      tabs.map((el) => {
        const s = getComputedStyle(el)
        return { current: el.getAttribute('data-state') === 'active', height: el.getBoundingClientRect().height, color: s.color, weight: s.fontWeight }
      }),
    )
    for (const look of looks) {
      expect(look.height).toBe(34)
      expect(look.weight).toBe(look.current ? '550' : '450')
      expect(look.color).toBe(look.current ? 'rgb(39, 39, 46)' : 'rgb(115, 115, 127)')
    }
  })
})
