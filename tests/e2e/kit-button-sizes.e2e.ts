import { describe, expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

interface Box {
  probe: string
  width: number
  height: number
  paddingLeft: string
  borders: number
  fontSize: string
  color: string
  svg: number
}

const measure = () =>
  [...document.querySelectorAll<HTMLElement>('[data-slot=button][data-probe]')].map((el) => {
    const box = el.getBoundingClientRect()
    const style = getComputedStyle(el)
    return {
      probe: el.dataset.probe!,
      width: box.width,
      height: box.height,
      paddingLeft: style.paddingLeft,
      borders: parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth),
      fontSize: style.fontSize,
      color: style.color,
      svg: el.querySelector('svg')?.getBoundingClientRect().width ?? 0,
    }
  })

describe('buttons', () => {
  test.each(['light', 'dark'] as const)('every variant and size is 34 px high with 12 px text (%s)', async (theme) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-controls', { theme })
    const boxes: Box[] = await page.evaluate(measure)
    expect(boxes).toHaveLength(6 * 8 + 1)
    for (const box of boxes) {
      expect(box.height, box.probe).toBe(34)
      expect(box.fontSize, box.probe).toBe('12px')
    }
  })

  test('sizes differ only in width, inline padding and icon size', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-controls')
    const boxes: Box[] = await page.evaluate(measure)
    const table = [
      ['icon', 34, '0px', 16],
      ['icon-xs', 24, '12px', 12],
      ['icon-sm', 32, '12px', 16],
      ['icon-lg', 40, '12px', 16],
      ['xs', null, '12px', 12],
      ['sm', null, '12px', 16],
      ['lg', null, '12px', 16],
      ['default', null, '12px', 16],
    ] as const
    for (const [size, width, padding, icon] of table) {
      const ofSize = boxes.filter((b) => b.probe.endsWith(`-${size}`) && !b.probe.endsWith(`-icon-${size}`))
      expect(ofSize, size).toHaveLength(6)
      for (const box of ofSize) {
        // Padding and border cannot shrink, so the 24 px of icon-xs grow by the border where there is one.
        if (width !== null) expect(box.width, box.probe).toBe(Math.max(width, 2 * parseFloat(padding) + box.borders))
        expect(box.paddingLeft, box.probe).toBe(padding)
        expect(box.svg, box.probe).toBe(icon)
      }
    }
    const equal = boxes.filter((b) => b.probe === 'outline-sm' || b.probe === 'outline-default')
    expect(equal[0].height).toBe(equal[1].height)
  })

  test('variants take the text colours of their tokens, the default one in both themes', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-controls')
    const light: Box[] = await page.evaluate(measure)
    const color = (list: Box[], probe: string) => list.find((b) => b.probe === probe)!.color
    expect(color(light, 'default-default')).toBe('rgb(250, 250, 250)')
    expect(color(light, 'destructive-default')).toBe('rgb(255, 255, 255)')
    expect(color(light, 'secondary-default')).toBe('rgb(60, 60, 71)')
    expect(color(light, 'link-default')).toBe('rgb(53, 53, 62)')

    await openHarness(page, 'kit-controls', { theme: 'dark' })
    const dark: Box[] = await page.evaluate(measure)
    expect(color(dark, 'default-default')).toBe('rgb(32, 32, 39)')
  })

  test('under the pointer the default fill stays, outline changes only its text, ghost gains the accent fill', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-controls', { motion: 'off' })
    const look = (probe: string) =>
      page.$eval(`[data-probe="${probe}"]`, (el) => {
        const s = getComputedStyle(el)
        return { background: s.backgroundImage + s.backgroundColor, color: s.color }
      })
    for (const [probe, fillChanges, textChanges] of [
      ['default-default', false, false],
      ['outline-default', false, true],
      ['ghost-default', true, true],
    ] as const) {
      await page.mouse.move(1200, 780)
      const before = await look(probe)
      await page.hover(`[data-probe="${probe}"]`)
      const after = await look(probe)
      expect(after.background !== before.background, `${probe} fill`).toBe(fillChanges)
      expect(after.color !== before.color, `${probe} text`).toBe(textChanges)
    }
    await page.hover('[data-probe="ghost-default"]')
    expect((await look('ghost-default')).background).toContain('rgb(237, 237, 242)')
  })
})
