import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'

const axeSource = readFileSync(fileURLToPath(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url)), 'utf8')

/**
 * Findings that the fixed colour tokens of the product's look produce and that stay by decision: rule, a selector
 * the finding's element matches, the text colour where one token is meant, and why. A contrast finding is accepted
 * only at 3:1 or more, so text that is plainly hard to read always fails. Anything else that the engine calls
 * critical or serious fails the test.
 */
const accepted: { rule: string; selector: string; foreground?: string; reason: string }[] = [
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
  const found = await page.evaluate(async ({ accept, scope }) => {
    const engine = (window as unknown as { axe: { run: (context: Node, options: object) => Promise<{ violations: AxeViolation[] }> } }).axe
    interface AxeViolation {
      id: string
      impact: string | null
      nodes: { target: string[]; failureSummary?: string; any: { data?: { fgColor?: string; contrastRatio?: number } | null }[] }[]
    }
    const result = await engine.run(document.querySelector(scope) ?? document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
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
            (violation.id !== 'color-contrast' || (contrast?.contrastRatio ?? 0) >= 3),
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
  await openHarness(page, 'app-shell', { motion: 'off', query: { zoom: '0.4' } })
  await page.evaluate(axeSource)
  if (theme === 'dark') {
    await store('s.change((w) => void (w.settings.theme = "dark"), false)')
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
  }
  await page.locator('.project-card').first().waitFor()
  await check('dashboard', findings)

  await page.getByRole('button', { name: 'Harness-projekt' }).click()
  await page.locator('.react-flow__node-task').nth(5).waitFor()
  await check('board', findings)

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
  await page.locator('[role=menu].flow-folder-context').waitFor()
  await check('project card menu', findings, '[role=menu].flow-folder-context')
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
