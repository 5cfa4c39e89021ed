import { describe, expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

describe('text effects', () => {
  test('flip words show the next word after the interval and the static form keeps the first', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { query: { flip: '600' } })
    // Each change waits the interval plus the previous word's exit; generous for loaded machines.
    await page.waitForSelector('span[data-word=kapitel]', { timeout: 20_000 })
    // On its way out the old word is taken out of the flow, before the entering one.
    await page.waitForFunction(
      () => {
        const [leaving, entering] = document.querySelectorAll('.flip-word')
        return entering?.getAttribute('data-word') === 'skridt' && getComputedStyle(leaving).position === 'absolute'
      },
      undefined,
      { timeout: 20_000 },
    )
    const still = page.locator('.flip-words-static')
    expect(await still.getAttribute('data-word')).toBe('projekt')
    expect(await still.textContent()).toBe('projekt')
  })

  test('with the animations setting off (passed as enabled) flip words stand still on the first word', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { motion: 'off', query: { flip: '300' } })
    await page.waitForTimeout(900)
    expect(await page.$$eval('span[data-word]', (all) => all.map((el) => el.getAttribute('data-word')))).toEqual(['projekt', 'projekt'])
  })

  test('the shimmer band sweeps, and stands centred under no-motion', async () => {
    const position = async (motion: 'on' | 'off') => {
      const page = await browser.sharedPage()
      await openHarness(page, 'kit-navigation', { motion })
      const spread = await page.$eval('.forge-text-shimmer', (el) => getComputedStyle(el).getPropertyValue('--spread'))
      expect(spread).toBe('32px')
      const seen = new Set<string>()
      for (let i = 0; i < 4; i++) {
        seen.add(await page.$eval('.forge-text-shimmer', (el) => getComputedStyle(el).backgroundPosition))
        await page.waitForTimeout(150)
      }
      return [...seen]
    }
    expect((await position('on')).length).toBeGreaterThan(1)
    expect(await position('off')).toEqual(['50% 50%'])
  })

  test('blur reveal reads as one text and shows four words', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { motion: 'off' })
    const reveal = page.getByText('Gør plads til dig.', { exact: true }).locator('..')
    expect(await reveal.evaluate((element) => [element.getAttribute('aria-label'), element.querySelector('.sr-only')?.textContent])).toEqual([null, 'Gør plads til dig.'])
    expect(await reveal.locator('[aria-hidden=true] > span').allTextContents()).toEqual(['Gør', 'plads', 'til', 'dig.'])
    expect(await reveal.locator('[aria-hidden=true] > span').last().evaluate((el) => getComputedStyle(el).opacity)).toBe('1')
  })

  // A resting blur(0px) looks like none but keeps WebKit compositing a filter pass for the element in every frame.
  test('blurs that clear leave no filter behind: blur reveal words, bloom children and an entered flip word', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation', { query: { flip: '600' } })
    await page.click('#bloom-again')
    await page.waitForSelector('span[data-word=kapitel]', { timeout: 20_000 })
    const unfiltered = (selector: string) => [...document.querySelectorAll(selector)].every((el) => getComputedStyle(el).filter === 'none')
    for (const selector of [
      'div:has(> .sr-only) > [aria-hidden=true] > span',
      '.bloom-project-reveal > div',
      'span[data-word=kapitel], span[data-word=kapitel] span',
    ]) {
      expect(await page.$$eval(selector, (all) => all.length), selector).toBeGreaterThan(0)
      await page.waitForFunction(unfiltered, selector, { timeout: 10_000 })
    }
  })

  test('bloom reveal opens its iris and blooms its children; under no-motion it shows at once', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-navigation')
    await page.click('#bloom-again')
    const iris = await page.$eval('.bloom-project-reveal', (el) => {
      const s = getComputedStyle(el)
      return [s.animationName, s.animationDuration, s.animationDelay, s.animationFillMode]
    })
    expect(iris).toEqual(['bloom-reveal-iris', '0.45s', '0.08s', 'backwards'])
    // Once open no clip stays behind, so the fields' focus outlines stay whole.
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.bloom-project-reveal')!).clipPath === 'none')

    const still = await browser.newPage()
    await openHarness(still, 'kit-navigation', { motion: 'off' })
    const look = await still.$eval('.bloom-project-reveal', (el) => ({
      clip: getComputedStyle(el).clipPath,
      opacities: [...el.children].map((child) => getComputedStyle(child).opacity),
    }))
    expect(look).toEqual({ clip: 'none', opacities: ['1', '1', '1'] })
  })
})
