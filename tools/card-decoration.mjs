// Renders the project card's resting shadows (its `--card-shadow`, light and dark, at 1x and 2x) into the images its
// border-image draws, so WebKit's software painting never draws a box-shadow for a card at rest: there each shadowed
// box costs as much as a whole card's content whenever a search or a scroll repaints the dashboard.
// Run after changing `--card-shadow` or the card's radius:  node tools/card-decoration.mjs
// Prints the slice, width and outset the style sheet gives the images.
import { readFileSync, writeFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const here = (path) => fileURLToPath(new URL(path, import.meta.url))
const out = here('../interface/dashboard/decoration/')
const sheets = [here('../interface/styles/tokens.css'), here('../interface/dashboard/dashboard.css')].map((file) => readFileSync(file, 'utf8'))
// The corner pieces reach this far into the card: its radius and the widest blur's reach beyond it.
const inner = 60
const box = 2 * inner + 40

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--force-color-profile=srgb'] })
try {
  const lines = []
  for (const theme of ['light', 'dark']) {
    let outset = 0
    for (const scale of [1, 2]) {
      const page = await browser.newPage({ deviceScaleFactor: scale, viewport: { width: 600, height: 600 } })
      // The card's own box with nothing but its resting shadows: no fill, no border, no decoration image.
      await page.setContent(
        `<html class="${theme === 'dark' ? 'dark' : ''}"><style>${sheets.join('\n')}</style>` +
          `<style>html, body { background: transparent; margin: 0 }` +
          `.project-card { box-sizing: border-box; position: absolute; left: 100px; top: 100px; width: ${box}px; height: ${box}px; content-visibility: visible;` +
          `background: none !important; border-color: transparent !important; border-image: none !important; box-shadow: var(--card-shadow) !important }</style>` +
          `<div class="project-card"></div></html>`,
      )
      // How far the shadow reaches past the box, in whole CSS pixels, on its widest side.
      const reach = await page.evaluate(() => {
        const shadows = getComputedStyle(document.querySelector('.project-card')).boxShadow.split(/,(?![^(]*\))/)
        return Math.max(
          0,
          ...shadows
            .filter((shadow) => !shadow.includes('inset'))
            .map((shadow) => {
              const [x, y, blur = 0, spread = 0] = (shadow.replace(/rgba?\([^)]*\)/, '').match(/-?[\d.]+px/g) ?? []).map(parseFloat)
              return Math.ceil(Math.max(Math.abs(x), Math.abs(y)) + spread + blur * 1.5)
            }),
        )
      })
      outset = reach
      const clip = { x: 100 - reach, y: 100 - reach, width: box + 2 * reach, height: box + 2 * reach }
      const name = `card-${theme}${scale === 2 ? '@2x' : ''}.png`
      writeFileSync(out + name, await page.screenshot({ clip, omitBackground: true }))
      await page.close()
    }
    lines.push(`${theme}: border-image-slice ${inner + outset}, border-image-width ${inner + outset}px, border-image-outset ${outset}px`)
  }
  console.log(lines.join('\n'))
} finally {
  await browser.close()
}
