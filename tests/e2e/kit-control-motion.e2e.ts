import { expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

test('checking plays the pop and the drawing of the tick; unchecking removes it at once', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-controls')
  await page.click('#done')
  const tick = await page.$eval('[data-slot=checkbox-indicator] svg', (svg) => {
    const path = svg.querySelector('path')!
    return [getComputedStyle(svg).animationName, getComputedStyle(path).animationName, getComputedStyle(path).strokeDasharray]
  })
  expect(tick).toEqual(['check-pop', 'draw-check', '25px'])
  // The fill eases in; read it once the transition has settled.
  await page.waitForFunction(() => getComputedStyle(document.querySelector('#done')!).backgroundColor === 'rgb(53, 53, 62)', undefined, { timeout: 5000 }).catch(() => {})
  expect(await page.$eval('#done', (el) => getComputedStyle(el).backgroundColor)).toBe('rgb(53, 53, 62)')
  await page.click('#done')
  expect(await page.$('[data-slot=checkbox-indicator]')).toBeNull()
})

test('the progress bar slides over 0.24 s, and jumps under no-motion', async () => {
  const slide = async (motion: 'on' | 'off') => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-controls', { motion })
    await page.click('#progress-full')
    return page.$eval('[data-slot=progress-indicator]', (el) => {
      const s = getComputedStyle(el)
      return [s.transitionDuration, el.style.transform]
    })
  }
  expect(await slide('on')).toEqual(['0.24s', 'translateX(0%)'])
  expect(await slide('off')).toEqual(['0s', 'translateX(0%)'])
})

test('the switch thumb moves by its width less 2 px when on', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-controls', { motion: 'off' })
  const thumb = await page.$eval('#weekends', (root) => {
    const thumb = root.querySelector('[data-slot=switch-thumb]')!.getBoundingClientRect()
    const track = root.getBoundingClientRect()
    return { track: [track.width, Math.round(track.height * 10) / 10], thumb: thumb.width, offset: thumb.left - track.left }
  })
  expect(thumb).toEqual({ track: [32, 18.4], thumb: 16, offset: 1 + 14 })
})
