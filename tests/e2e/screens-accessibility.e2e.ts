import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { folderStackWorkspace, storeWorkspace } from './app-fixtures'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'

const axeSource = readFileSync(fileURLToPath(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url)), 'utf8')

/**
 * Findings that the fixed colour tokens of the product's look produce and that stay by decision: rule, a selector
 * the finding's element matches, the text colour where one token is meant, and why. A contrast finding is accepted
 * only at 3:1 or more, so text that is plainly hard to read always fails, unless the text is incidental (a picture's). Anything else that the engine calls
 * critical or serious fails the test.
 */
const accepted: { rule: string; selector: string; foreground?: string; incidental?: boolean; reason: string }[] = [
  {
    rule: 'color-contrast',
    selector: '*',
    foreground: '#73737f',
    reason: 'the light muted-foreground token of the look: 3.6–4.45:1 on the light surfaces and lane tints',
  },
  {
    rule: 'color-contrast',
    selector: '[data-slot=tabs-trigger] *',
    foreground: '#7b7b80',
    reason: 'the inactive dashboard tab label, the kit tab colour of the look: 3.96:1',
  },
  { rule: 'color-contrast', selector: '.priority-mark.priority-normal', reason: 'the normal-priority mark colour of the look on tinted work cards: 3.1–3.8:1' },
  { rule: 'color-contrast', selector: '.health-badge', reason: 'the overview health badge colour of the look: 3.26:1' },
  { rule: 'color-contrast', selector: '.calendar-milestones > small', reason: 'a milestone in its own chosen colour: 4.1–4.5:1' },
  { rule: 'color-contrast', selector: '.intro-card-label, .intro-card-footer', reason: 'the faded small lines of the light violet intro note: 3.6:1' },
  { rule: 'color-contrast', selector: '.dark .gantt-bar', reason: 'dark-theme timeline labels on the task colours: 3.7–4.3:1' },
  {
    rule: 'label-content-name-mismatch',
    selector: '.project-open',
    reason:
      "a project card is named by its project's name alone, so WebKit reads it whether or not the card is drawn; its other texts (task count, description, dates, progress, next milestone) describe it",
  },
  {
    rule: 'color-contrast',
    selector: '.folder-fan-preview *',
    incidental: true,
    reason: "the fan's miniature cards between a folder's plates, faded by depth, picture its contents; the open folder shows the same text in full",
  },
]

interface Finding {
  screen: string
  rule: string
  target: string
  summary: string
}

const browser = useBrowser({ context: { viewport: { width: 1440, height: 1000 } } })
let page: Page

/** Runs the engine over the page as it stands and keeps the serious findings not accepted above. */
async function check(screen: string, into: Finding[], scope = 'body') {
  await settle(page)
  // A surface still fading in has its colours half-way; a busy machine can reach the check before the fade ends.
  await page.waitForFunction((scope) => {
    const root = document.querySelector(scope) ?? document.body
    return root.getAnimations({ subtree: true }).every((animation) => {
      const iterations = animation.effect?.getTiming().iterations
      return iterations === Infinity || animation.playState !== 'running'
    })
  }, scope)
  const found = await page.evaluate(async ({ accept, scope }) => {
    const engine = (window as unknown as { axe: { run: (context: Node, options: object) => Promise<{ violations: AxeViolation[] }> } }).axe
    interface AxeViolation {
      id: string
      impact: string | null
      nodes: { target: string[]; failureSummary?: string; any: { data?: { fgColor?: string; contrastRatio?: number } | null }[] }[]
    }
    const result = await engine.run(document.querySelector(scope) ?? document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      // A dialog or popover without a name leaves a screen reader nothing to announce on opening.
      rules: { 'aria-dialog-name': { enabled: true } },
      resultTypes: ['violations'],
    })
    const kept: { rule: string; target: string; summary: string }[] = []
    for (const violation of result.violations) {
      if (violation.impact !== 'critical' && violation.impact !== 'serious') continue
      for (const node of violation.nodes) {
        const target = node.target.join(' ')
        const element = document.querySelector(node.target[node.target.length - 1])
        const contrast = node.any.find((check) => check.data?.contrastRatio !== undefined)?.data
        const allowed = accept.some(
          (entry) =>
            entry.rule === violation.id &&
            !!element?.matches(entry.selector) &&
            (entry.foreground === undefined || contrast?.fgColor === entry.foreground) &&
            (violation.id !== 'color-contrast' || entry.incidental || (contrast?.contrastRatio ?? 0) >= 3),
        )
        if (!allowed) kept.push({ rule: violation.id, target, summary: (node.failureSummary ?? '').split('\n').slice(0, 3).join(' ') })
      }
    }
    return kept
  }, { accept: accepted, scope })
  into.push(...found.map((finding) => ({ screen, ...finding })))
}

const store = <T>(body: string) => page.evaluate((text) => new Function('s', `return ${text}`)(window.appHarness.store.getState()), body) as Promise<T>

async function closeDialog() {
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
}

async function fromPalette(entry: string) {
  await page.keyboard.press('Control+k')
  const input = page.locator('[cmdk-input]')
  await input.waitFor()
  await input.fill(entry)
  await page.locator('[cmdk-item]', { hasText: entry }).first().click()
}

async function walk(theme: 'light' | 'dark'): Promise<Finding[]> {
  const findings: Finding[] = []
  // Storage is cleared after each test: the first walk leaves the stored workspace in the intro.
  page = await browser.sharedPage()
  // A folder, a stack and tasks stored out of reading order, beside the harness board's cards.
  await storeWorkspace(page, folderStackWorkspace({ defaultZoom: 0.4 }))
  await openHarness(page, 'app-shell', { motion: 'off' })
  await page.evaluate(axeSource)
  if (theme === 'dark') {
    await store('s.change((w) => void (w.settings.theme = "dark"), false)')
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
  }
  await page.locator('.project-card').first().waitFor()
  await check('dashboard', findings)

  await page.locator('.expanding-folder-card').click()
  await page.locator('.folder-expanded-project').first().waitFor()
  await check('open folder', findings, '.folder-dialog')
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => document.querySelector('.folder-dialog') === null)

  await store('s.openProject("p-basic")')
  await page.locator('.react-flow__node-task').nth(5).waitFor()
  await check('board', findings)
  await page.locator('.stack-badge').click()
  await page.waitForFunction(() => document.querySelector('.stack-badge')?.getAttribute('aria-expanded') === 'true')
  await check('board with an open stack', findings)

  // A completed card with the keyboard's focus, then its menu with the colour swatches among the entries.
  const done = page.getByRole('group', { name: 'Afklar rammer, afsluttet' })
  await page.keyboard.press('Shift')
  await done.focus()
  await check('board with a completed card focused', findings)
  await done.click({ button: 'right', position: { x: 60, y: 30 } })
  const taskMenu = page.getByRole('menu').filter({ has: page.getByRole('menuitem', { name: 'Redigér' }) })
  await taskMenu.waitFor()
  await check('card menu', findings, '[role=menu]:has([role=menuitemradio])')
  await page.keyboard.press('Escape')
  await taskMenu.waitFor({ state: 'detached' })

  await store('s.openTask("t3")')
  await page.locator('.task-sheet').waitFor()
  await check('task panel', findings, '.task-sheet')
  await store('s.openTask(null)')
  await page.waitForFunction(() => document.querySelector('.task-sheet') === null)

  for (const [tab, root] of [
    ['Overblik', '.overview'],
    ['Opgaveliste', '.list-view'],
    ['Tidslinje', '.gantt-view'],
    ['Kalender', '.calendar-view'],
    ['Arbejdsflow', '.work-view'],
  ]) {
    await page.getByRole('tab', { name: tab }).click()
    await page.locator(root).first().waitFor()
    // The shell around the view was checked with the board.
    await check(tab, findings, '.project-view')
  }
  await page.getByRole('tab', { name: 'Procesboard' }).click()
  await page.locator('.react-flow__node-task').first().waitFor()

  await page.getByRole('button', { name: 'Omdøb projekt' }).click()
  await page.locator('[role=dialog]').waitFor()
  await check('project dialog', findings, '[role=dialog]')
  await page.locator('[role=dialog] .date-picker').first().click()
  const calendar = '[role=dialog]:has([data-slot=calendar])'
  await page.locator(calendar).waitFor()
  await check('date picker', findings, calendar)
  await page.keyboard.press('Escape')
  await page.locator(calendar).waitFor({ state: 'detached' })
  await closeDialog()

  for (const [entry, screen] of [
    ['Ny fase', 'phase dialog'],
    ['Ny milepæl', 'milestones dialog'],
    ['Eksportér projekt', 'export dialog'],
    ['Importér projekt', 'import dialog'],
    ['Indstillinger', 'settings dialog'],
  ]) {
    await fromPalette(entry)
    await page.locator('[role=dialog]').waitFor()
    await check(screen, findings, '[role=dialog]')
    await closeDialog()
  }
  for (const [button, screen] of [
    ['Sikkerhedskopier', 'backups dialog'],
    ['Genveje', 'shortcuts dialog'],
  ]) {
    await page.getByRole('button', { name: button }).first().click()
    await page.locator('[role=dialog]').waitFor()
    await check(screen, findings, '[role=dialog]')
    await closeDialog()
  }

  await page.getByRole('button', { name: 'Filter' }).first().click()
  await page.locator('[data-slot=popover-content]').waitFor()
  await check('filter menu', findings, '[data-slot=popover-content]')
  await page.keyboard.press('Escape')

  await page.keyboard.press('Control+k')
  await page.locator('[cmdk-input]').waitFor()
  await check('palette', findings, '[role=dialog]')
  await page.keyboard.press('Escape')

  await store('s.closeProject()')
  await page.locator('.project-card').first().waitFor()
  await page.locator('.project-card').first().click({ button: 'right' })
  // The folder's own menu stays mounted, unseen, beside the card's.
  const cardMenu = '[role=menu].flow-folder-context:not([aria-label^="Mappehandlinger"])'
  await page.locator(cardMenu).waitFor()
  await check('project card menu', findings, cardMenu)
  await page.keyboard.press('Escape')

  await store('s.change((w) => void (w.settings.onboarded = false), false)')
  await page.locator('.intro-screen').waitFor()
  await check('intro', findings, '.intro-screen')
  await page.locator('.intro-controls > button').first().click()
  await page.locator('.intro-controls > button').first().click()
  await page.locator('.intro-controls > button').first().click()
  await page.locator('.intro-profile').waitFor()
  await check('profile step', findings, '.intro-profile')
  return findings
}

describe('screens under the accessibility engine', { timeout: 240_000 }, () => {
  test.each(['light', 'dark'] as const)('%s theme: no serious finding on any screen beyond the accepted ones', async (theme) => {
    const findings = await walk(theme)
    expect(findings).toEqual([])
  })
})

/**
 * The contrast of a control's keyboard focus ring against what it is drawn over, from two screenshots of the
 * ring's band (without and with the focus): the median of the points along the middle of its straight edges.
 * `ringOf` names the ancestor that draws the ring when the control's own box clips it; without it, the ring is
 * the control's own, or else its nearest ancestor's that shows one while the control has the focus.
 */
async function ringContrast(on: Page, control: Locator, ringOf?: string): Promise<number> {
  await control.scrollIntoViewIfNeeded()
  const ringElement = ringOf ? control.locator(`xpath=ancestor::*[contains(concat(" ", normalize-space(@class), " "), " ${ringOf} ")][1]`) : control
  // A key first: a control focused by script then shows its ring as after a Tab.
  await on.keyboard.press('Shift')
  await control.focus()
  await settle(on)
  const band = await ringElement.evaluate((control, search) => {
    let element: Element = control
    for (let at: Element | null = control; search && at; at = at.parentElement) {
      if (getComputedStyle(at).outlineStyle !== 'none') {
        element = at
        break
      }
    }
    const style = getComputedStyle(element)
    const rect = element.getBoundingClientRect()
    const scale = element instanceof HTMLElement && element.offsetWidth > 0 ? rect.width / element.offsetWidth : 1
    const width = parseFloat(style.outlineWidth) * scale
    const offset = parseFloat(style.outlineOffset) * scale
    return { x: rect.x, y: rect.y, width: rect.width, height: rect.height, ring: width, offset, drawn: style.outlineStyle !== 'none' && width > 0 }
  }, !ringOf)
  expect(band.drawn, 'the control shows a focus ring').toBe(true)
  const margin = band.offset + band.ring + 2
  const clip = { x: band.x - margin, y: band.y - margin, width: band.width + 2 * margin, height: band.height + 2 * margin }
  const focused = await on.screenshot({ clip })
  await on.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
  await settle(on)
  const plain = await on.screenshot({ clip })
  return on.evaluate(
    async ({ shots, band, margin }) => {
      const read = async (base64: string) => {
        const image = new Image()
        image.src = `data:image/png;base64,${base64}`
        await image.decode()
        const canvas = document.createElement('canvas')
        canvas.width = image.width
        canvas.height = image.height
        const context = canvas.getContext('2d')!
        context.drawImage(image, 0, 0)
        return { data: context.getImageData(0, 0, image.width, image.height).data, width: image.width, scale: image.width / (band.width + 2 * margin) }
      }
      const [ring, behind] = await Promise.all(shots.map(read))
      const luminance = (data: Uint8ClampedArray, at: number) => {
        const [r, g, b] = [data[at], data[at + 1], data[at + 2]].map((value) => {
          const c = value / 255
          return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
        })
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
      }
      // The middle of the ring's band, along the middle 60 % of each edge (its corners are rounded).
      const middle = margin - band.offset - band.ring / 2
      const points: [number, number][] = []
      for (let t = 0.2; t <= 0.8; t += 0.02) {
        const x = margin + band.width * t
        const y = margin + band.height * t
        points.push([x, middle], [x, margin + band.height + band.offset + band.ring / 2], [middle, y], [margin + band.width + band.offset + band.ring / 2, y])
      }
      const ratios = points.map(([x, y]) => {
        const at = (Math.floor(y * ring.scale) * ring.width + Math.floor(x * ring.scale)) * 4
        const [a, b] = [luminance(ring.data, at), luminance(behind.data, at)]
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
      })
      ratios.sort((a, b) => a - b)
      return ratios[Math.floor(ratios.length / 2)]
    },
    { shots: [focused.toString('base64'), plain.toString('base64')], band, margin },
  )
}

describe('the keyboard focus ring', { timeout: 240_000 }, () => {
  test.each(['light', 'dark'] as const)('%s theme: at least 3:1 against every surface it is drawn on', async (theme) => {
    const on = await browser.newPage({ deviceScaleFactor: 2 })
    await storeWorkspace(on, folderStackWorkspace({ theme, defaultZoom: 0.5 }))
    await openHarness(on, 'app-shell')
    await on.locator('.folder-chip').first().waitFor()
    const openView = async (tab: string, root: string) => {
      await on.getByRole('tab', { name: tab }).click()
      await on.locator(root).first().waitFor()
    }
    // Surface, how to reach the control, and the ancestor that draws its ring where not the control itself.
    const surfaces: [string, () => Promise<Locator>, string?][] = [
      ['sidebar', async () => on.locator('.sidebar, aside').getByRole('button', { name: 'Sikkerhedskopier' }).first()],
      ['dashboard tab list', async () => on.locator('[data-slot=tabs-trigger]').first()],
      ['project card', async () => on.locator('.project-card .project-open').first(), 'project-card'],
      ['inside a project card', async () => on.locator('.project-card').first().getByRole('button', { name: 'Projektmenu' })],
      ['dashboard beside a folder', async () => on.locator('.expanding-folder-card').first()],
      ['folder colour', async () => on.locator('.folder-settings').first()],
      [
        'board phase lane',
        async () => {
          await on.evaluate(() => window.appHarness.store.getState().openProject('p-basic'))
          return on.locator('.phase-name').first()
        },
      ],
      ['inside a board card', async () => on.getByRole('checkbox', { name: 'Afslut Saml referencer' })],
      // Faded as done, the card keeps a ring as strong as every other.
      ['completed board card', async () => on.getByRole('group', { name: 'Afklar rammer, afsluttet' })],
      ['view tab list', async () => on.locator('.project-view, main').getByRole('tab', { name: 'Overblik' })],
      [
        'task list row',
        async () => {
          await openView('Opgaveliste', '.list-view')
          return on.locator('.list-view tbody tr').first().getByRole('button', { name: 'Åbn detaljer' })
        },
      ],
      [
        'work view column',
        async () => {
          await openView('Arbejdsflow', '.work-view')
          return on.locator('.work-card').first()
        },
      ],
      ['inside a coloured work card', async () => on.locator('.work-card .work-card-title').first()],
      [
        'dialog close button',
        async () => {
          await on.getByRole('button', { name: 'Sikkerhedskopier' }).first().click()
          return on.locator('[role=dialog] [data-slot=dialog-close]')
        },
      ],
    ]
    const found: string[] = []
    for (const [surface, reach, ringOf] of surfaces) {
      const control = await reach()
      await control.waitFor()
      const ratio = await ringContrast(on, control, ringOf)
      found.push(`${surface}: ${ratio.toFixed(2)}`)
    }
    expect(found.filter((line) => Number(line.split(': ')[1]) < 3)).toEqual([])
  })
})
