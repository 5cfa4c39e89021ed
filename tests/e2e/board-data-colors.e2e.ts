import { describe, expect, test } from 'vitest'
import type { Request } from 'playwright-core'
import { addDays } from '../../interface/model/dates'
import type { Milestone, MilestoneIcon } from '../../interface/model/schema'
import { baseUrl, openApp, useBrowser } from './support/browser'
import { seedStorage, workspaceFixture } from './app-fixtures'

const browser = useBrowser()

// A closed port on another origin: a request there shows up at once and fails at once.
const elsewhere = 'http://127.0.0.1:9'

// Stored milestone colours that try to make the board fetch something when it draws them.
const hostile = [
  `url(${elsewhere}/plain.png)`,
  `URL(${elsewhere}/capitals.png)`,
  `url(${elsewhere}/paint.svg#p)`,
  `red 50%, blue) url(${elsewhere}/break-out.png) /*`,
  `red 50%, blue) \\75 rl(${elsewhere}/escaped.png) /*`,
  `red 50%, blue) image-set("${elsewhere}/image-set.png" 1x) /*`,
  `var(--nothing, url(${elsewhere}/fallback.png))`,
  `var(--nothing, image-set("${elsewhere}/fallback-set.png" 1x))`,
  `transparent; background-image: url(${elsewhere}/declaration.png)`,
]
// Plain colours with the values the browser computes for them.
const plain: [string, string][] = [
  ['#ab83b4', 'rgb(171, 131, 180)'],
  ['rebeccapurple', 'rgb(102, 51, 153)'],
  ['color-mix(in srgb, red 40%, blue)', 'color(srgb 0.4 0 0.6)'],
]
const fallback = 'rgb(135, 130, 142)'
const icons: MilestoneIcon[] = ['diamond', 'flag', 'star']

function seeded() {
  const workspace = workspaceFixture({ onboarded: true, animations: false })
  const project = workspace.projects[0]
  project.milestones = [...hostile, ...plain.map(([color]) => color)].flatMap((color, index) =>
    icons.map(
      (icon, at): Milestone => ({
        id: `m${index}-${icon}`,
        name: `Milepæl ${index}.${at}`,
        date: addDays(project.start, index % 6),
        color,
        description: '',
        icon,
        type: null,
        locked: false,
      }),
    ),
  )
  return workspace
}

describe('stored colours on the board', () => {
  test('hostile milestone colours draw the default and send no request off the page’s origin', async () => {
    const page = await browser.newPage()
    const origin = new URL(baseUrl()).origin
    const away: string[] = []
    page.on('request', (request: Request) => {
      if (new URL(request.url()).origin !== origin) away.push(request.url())
    })
    await seedStorage(page, seeded())
    await openApp(page)
    await page.click('.project-open')
    const pins = page.locator('.milestone-pin')
    await expect.poll(() => pins.count()).toBe((hostile.length + plain.length) * icons.length)
    await expect.poll(() => page.locator('.milestone-rail').count()).toBeGreaterThan(0)
    // Two frames and a screenshot: every pin, rail and icon has been styled and painted.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
    await page.screenshot({ path: 'shots/board-data-colors.png' })
    expect(away).toEqual([])

    const drawn = await pins.evaluateAll((elements) =>
      elements.map((element) => ({
        border: getComputedStyle(element).borderTopColor,
        icon: getComputedStyle(element.querySelector('svg')!).color,
        image: getComputedStyle(element).backgroundImage,
      })),
    )
    const expected = [...hostile.map(() => fallback), ...plain.map(([, computed]) => computed)].flatMap((colour) => icons.map(() => colour))
    expect(drawn.map((pin) => pin.border)).toEqual(expected)
    expect(drawn.map((pin) => pin.icon)).toEqual(expected)
    expect(drawn.every((pin) => pin.image === 'none')).toBe(true)
    const rails = await page.locator('.milestone-rail').evaluateAll((elements) => elements.map((element) => getComputedStyle(element).borderLeftColor))
    expect(new Set(rails)).toEqual(new Set(expected))
  })
})
