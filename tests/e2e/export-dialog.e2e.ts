import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { buildCsv, projectFileText } from '../../interface/exchange/data-export'
import type { Project, Workspace } from '../../interface/model/schema'
import { basicProject, fixtureWorkspace } from '../harness/pages/board-fixtures'
import { captureDownload, fakeDesktopHost, hostCalls, refuseHostCalls, seedStorage, settleHostCall, storedWorkspace, storeWorkspace } from './app-fixtures'
import { openApp, useBrowser } from './support/browser'
import { openExportDialog } from './support/export'
import { recordToasts } from './support/toasts'

const browser = useBrowser()

function workspace(): Workspace {
  const project = basicProject()
  project.name = 'Plan: Q1/Q2'
  const result = fixtureWorkspace(project)
  Object.assign(result.settings, { pngScale: 4, pdfSize: 'a4', animations: false })
  return result
}

async function openProject(page: Page): Promise<void> {
  await openApp(page)
  await page.locator('.project-open', { hasText: 'Plan: Q1/Q2' }).click()
  await page.locator('.project-view .react-flow').waitFor()
}

const dialog = (page: Page) => page.locator('.export-dialog')
const caption = (page: Page) => dialog(page).locator('.export-preview span')
const errorLine = (page: Page) => dialog(page).locator('.form-error[role=alert]')
const exportButton = (page: Page) => dialog(page).locator('.export-actions > button')

async function choose(page: Page, label: string, option: string): Promise<void> {
  await dialog(page).getByRole('combobox', { name: label }).click()
  await page.getByRole('option', { name: option, exact: true }).click()
  await expect.poll(() => dialog(page).getByRole('combobox', { name: label }).textContent()).toBe(option)
}

async function closeDialog(page: Page): Promise<void> {
  await page.keyboard.press('Escape')
  await dialog(page).waitFor({ state: 'detached' })
}

const pdfDir = mkdtempSync(join(tmpdir(), 'vestrand-pdf-'))
afterAll(() => rmSync(pdfDir, { recursive: true, force: true }))

function readPdf(bytes: Buffer): { pages: number; size: string; text: string[]; title: string; fonts: string[] } {
  const file = join(pdfDir, `export-${Date.now()}.pdf`)
  writeFileSync(file, bytes)
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' })
  const pages = Number(/^Pages:\s+(\d+)/m.exec(info)![1])
  const [, w, h] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info)!
  const size = `${Number(w).toFixed(2)} x ${Number(h).toFixed(2)}`
  const text = Array.from({ length: pages }, (_, i) =>
    execFileSync('pdftotext', ['-f', String(i + 1), '-l', String(i + 1), file, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' '),
  )
  const title = /^Title:\s+(.*)$/m.exec(info)?.[1] ?? ''
  // Each distinct face once, from the table after pdffonts' two heading lines.
  const fonts = [...new Set(execFileSync('pdffonts', [file], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean).map((line) => line.split(/\s+/)[0]))].sort()
  return { pages, size, text, title, fonts }
}

describe('export dialog in a browser', () => {
  let page: Page
  const requested: string[] = []

  beforeAll(async () => {
    const context = await browser.browser.newContext({ acceptDownloads: true, viewport: { width: 1440, height: 900 } })
    page = await context.newPage()
    page.on('request', (request) => requested.push(request.url()))
    await seedStorage(page, workspace())
    await openProject(page)
  })

  afterAll(async () => {
    await page.context().close()
  })

  test('opens with the settings, the classes of its look and a preview whose caption ignores the scale', async () => {
    await openExportDialog(page)
    const combo = (label: string) => dialog(page).getByRole('combobox', { name: label })
    expect(await combo('Eksportformat').textContent()).toBe('PNG · Billede')
    expect(await combo('PNG-skala').textContent()).toBe('4× · Ekstra skarp')
    expect(await combo('Eksporttema').textContent()).toBe('Light mode')
    expect(await combo('Eksportområde').textContent()).toBe('Hele boardet')
    expect(await dialog(page).locator('.export-layout > .export-options + .export-preview img').getAttribute('alt')).toBe(
      'Forhåndsvisning af det eksporterede board',
    )
    expect(await dialog(page).locator('.export-options .switch-row').allTextContents()).toEqual([
      'Vis gitter',
      'Forbindelser',
      'Afsluttede opgaver',
      'Fasenavne',
      'Tidslinje',
      'Transparent baggrund',
    ])
    // The sheet's look on the real markup: the wide dialog, the two columns, the preview panel.
    const look = await dialog(page).evaluate((element) => {
      const style = (selector: string) => getComputedStyle(element.querySelector(selector) ?? element)
      return {
        dialog: getComputedStyle(element).maxWidth,
        columns: style('.export-layout').gridTemplateColumns.split(' ')[0],
        gap: style('.export-layout').columnGap,
        preview: [style('.export-preview').borderRadius, style('.export-preview').padding],
        caption: style('.export-preview span').fontSize,
      }
    })
    expect(look).toEqual({ dialog: '1020px', columns: '250px', gap: '25px', preview: ['11px', '20px'], caption: '9px' })
    const whole = await caption(page).textContent()
    expect(whole).toMatch(/^\d+ × \d+ · Hele det valgte område$/)
    for (const scale of ['1× · Standard', '2× · Skarp', '4× · Ekstra skarp']) {
      await choose(page, 'PNG-skala', scale)
      expect(await caption(page).textContent()).toBe(whole)
    }
    await dialog(page).locator('.switch-row', { hasText: 'Fasenavne' }).getByRole('switch').click()
    const [width] = whole!.split(' × ').map(Number)
    await expect.poll(() => caption(page).textContent()).toBe(whole!.replace(`${width} ×`, `${width - 200} ×`))
    await choose(page, 'Eksportformat', 'PDF · Dokument')
    expect(await combo('Papirstørrelse').textContent()).toBe('A4')
    await closeDialog(page)
  })

  test('selected tasks with none selected, and phases unticked and ticked again', async () => {
    await openExportDialog(page)
    await choose(page, 'Eksportområde', 'Valgte opgaver')
    expect(await dialog(page).locator('.export-options small').textContent()).toBe('0 valgte opgaver på boardet')
    expect(await dialog(page).locator('.export-preview').textContent()).toBe('Vælg et gyldigt eksportområde')
    await exportButton(page).click()
    await expect.poll(() => errorLine(page).textContent()).toBe('Error: Vælg mindst én opgave på boardet')

    await choose(page, 'Eksportområde', 'Valgte faser')
    const boxes = dialog(page).locator('.check-option')
    expect(await boxes.allTextContents()).toEqual(['Grundlag', 'Udvikling', 'Aflevering'])
    for (const box of await boxes.getByRole('checkbox').all()) await box.click()
    await expect.poll(() => dialog(page).locator('.export-preview img').count()).toBe(0)
    await boxes.nth(1).getByRole('checkbox').click()
    await dialog(page).locator('.export-preview img').waitFor()
    await closeDialog(page)
  })

  test('PDF: the modules load on the first PDF export; one fitted page, then pages that each hold cards whole', async () => {
    const pdfModules = () => requested.filter((url) => /jspdf|svg2pdf/.test(url))
    await openExportDialog(page)
    let toasts = await recordToasts(page)
    const png = await captureDownload(page, () => exportButton(page).click())
    expect(png.name).toBe('Plan- Q1-Q2-PNG-felter.zip')
    expect(pdfModules()).toEqual([])
    await expect.poll(toasts).toEqual(['Eksport gemt'])
    // Its toast gone, the next export's own shows anew.
    await page.locator('.toast').waitFor({ state: 'detached' })

    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'PDF · Dokument')
    toasts = await recordToasts(page)
    const fit = await captureDownload(page, () => exportButton(page).click())
    expect(fit.name).toBe('Plan- Q1-Q2.pdf')
    expect(pdfModules().length).toBeGreaterThan(0)
    await expect.poll(toasts).toEqual(['Eksport gemt'])
    const one = readPdf(fit.bytes)
    expect([one.pages, one.size]).toEqual([1, '841.89 x 595.28'])
    expect(one.text[0]).toContain('Plan: Q1/Q2')
    // Every text in Helvetica, the bold ones (card titles, phase names, the project name) in its bold face; the title is the project's name.
    expect(one.fonts).toEqual(['Helvetica', 'Helvetica-Bold'])
    expect(one.title).toBe('Plan: Q1/Q2')

    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'PDF · Dokument')
    await choose(page, 'Sidetilpasning', 'Flere sider')
    const split = readPdf((await captureDownload(page, () => exportButton(page).click())).bytes)
    // The 4,728 × 862 px drawing on A4 landscape at 0.22 mm a px, its widest card 628 px: seven columns, two rows.
    expect([split.pages, split.size, split.fonts]).toEqual([14, '841.89 x 595.28', ['Helvetica', 'Helvetica-Bold']])
    expect(split.text.map((text) => text.includes('Plan: Q1/Q2'))).toEqual([true, ...Array(13).fill(false)])
    for (const title of ['Afklar rammer', 'Saml referencer', 'Forbered præsentation']) expect(split.text.some((text) => text.includes(title))).toBe(true)
  })

  test('Escape in an open list closes the list only, opened by pointer or by key, and the next Escape the dialog', async () => {
    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'PDF · Dokument')
    const menu = page.locator('.glide-select__menu')
    for (const [label, byKey] of [
      ['Eksportformat', false],
      ['Papirstørrelse', true],
    ] as const) {
      const combo = dialog(page).getByRole('combobox', { name: label })
      const chosen = await combo.textContent()
      if (byKey) {
        await combo.focus()
        await page.keyboard.press('ArrowDown')
      } else await combo.click()
      await menu.waitFor()
      await page.keyboard.press('ArrowDown')
      await page.keyboard.press('Escape')
      await menu.waitFor({ state: 'detached' })
      expect({ label, open: await page.locator('.export-dialog[data-state=open]').count() }).toEqual({ label, open: 1 })
      expect([await combo.textContent(), await combo.getAttribute('aria-expanded')]).toEqual([chosen, 'false'])
      expect(await combo.evaluate((element) => element === document.activeElement)).toBe(true)
    }
    await closeDialog(page)
  })

  test('number fields hold typed text while focused and commit it clamped on blur, Enter and a step', async () => {
    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'PDF · Dokument')
    await choose(page, 'Papirstørrelse', 'Brugerdefineret')
    const width = dialog(page).getByLabel('Bredde mm')
    const margin = dialog(page).getByLabel('Margen · mm')
    // Typed as a person types: each key is an input event of its own.
    const type = async (field: typeof width, text: string) => {
      await field.click()
      await field.press('Control+A')
      if (text === '') await field.press('Backspace')
      else await field.pressSequentially(text)
    }
    await type(width, '60')
    expect(await width.inputValue()).toBe('60')
    await width.blur()
    expect(await width.inputValue()).toBe('60')
    await type(width, '1')
    expect(await width.inputValue()).toBe('1')
    await width.press('Enter')
    expect(await width.inputValue()).toBe('50')
    await width.press('ArrowUp')
    expect(await width.inputValue()).toBe('51')
    await type(width, '')
    expect(await width.inputValue()).toBe('')
    await width.blur()
    expect(await width.inputValue()).toBe('50')
    await type(margin, '45')
    await margin.blur()
    expect(await margin.inputValue()).toBe('40')
    await type(margin, '-3')
    await margin.press('Enter')
    expect(await margin.inputValue()).toBe('0')
    // Custom 50 × 50 mm with a margin of 40 leaves nothing; the press right after typing uses the typed margin.
    await type(dialog(page).getByLabel('Højde mm'), '50')
    await type(width, '50')
    await type(margin, '40')
    await exportButton(page).click()
    await expect.poll(() => errorLine(page).textContent()).toBe('Error: Margener er for store')
    await closeDialog(page)
  })

  test('CSV and project file are byte-equal to the project as stored, named by the safe name', async () => {
    const stored = async (): Promise<Project> => (await storedWorkspace(page))!.projects[0]
    for (const [format, name, expected] of [
      ['CSV · Opgaveliste', 'Plan- Q1-Q2.csv', async () => `\ufeff${buildCsv(await stored())}`],
      ['Projekt · Alle data', 'Plan- Q1-Q2.vestrand-projekt', async () => projectFileText(await stored())],
    ] as const) {
      await openExportDialog(page)
      await choose(page, 'Eksportformat', format)
      expect(await dialog(page).locator('.export-file h3').textContent()).toBe('Plan: Q1/Q2')
      expect(await dialog(page).locator('.export-file p').first().textContent()).toBe('6 opgaver · 3 faser')
      const file = await captureDownload(page, () => exportButton(page).click())
      expect(file.name).toBe(name)
      expect(file.bytes.equals(Buffer.from(await expected(), 'utf8'))).toBe(true)
      await dialog(page).waitFor({ state: 'detached' })
    }
  })
})

describe('export dialog in the desktop host', () => {
  async function desktopPage(options: Parameters<typeof fakeDesktopHost>[1]): Promise<Page> {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } })
    await fakeDesktopHost(page, { stored: JSON.stringify(workspace()), ...options })
    await openProject(page)
    return page
  }

  test('a cancelled save dialog leaves the dialog open, not busy, without toast or error', async () => {
    const page = await desktopPage({ savePath: null })
    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'CSV · Opgaveliste')
    // By keyboard: the button is disabled while it works, which drops its focus; it gets it back.
    await exportButton(page).focus()
    await page.keyboard.press('Enter')
    await expect.poll(async () => (await hostCalls(page, 'dialog_save')).length).toBe(1)
    await expect.poll(() => exportButton(page).isEnabled()).toBe(true)
    expect(await exportButton(page).textContent()).toBe('Eksportér')
    await expect.poll(() => exportButton(page).evaluate((button) => button === document.activeElement)).toBe(true)
    expect(await errorLine(page).count()).toBe(0)
    expect(await page.locator('.toast').count()).toBe(0)
    expect(await hostCalls(page, 'file_write')).toEqual([])
  })

  test('a failed latest save stops the export with its text', async () => {
    const page = await desktopPage({ savePath: '/tmp/plan.csv', held: ['save_workspace'] })
    // The open stamps the project; its save is the latest and fails, and so does every try after it.
    await settleHostCall(page, 'save_workspace')
    await refuseHostCalls(page, 'save_workspace', 'Disken er fuld')
    await settleHostCall(page, 'save_workspace', 'Disken er fuld')
    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'CSV · Opgaveliste')
    await exportButton(page).click()
    await expect.poll(() => errorLine(page).textContent()).toBe('Disken er fuld')
    expect(await hostCalls(page, 'dialog_save')).toEqual([])
  })

  test('after closing, a late failure shows as the toast and a late success leaves a newer dialog open', async () => {
    const page = await desktopPage({ savePath: '/tmp/plan.csv', held: ['file_write'] })
    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'CSV · Opgaveliste')
    await exportButton(page).click()
    await expect.poll(() => exportButton(page).textContent()).toBe('Genererer…')
    await closeDialog(page)
    let toasts = await recordToasts(page)
    await settleHostCall(page, 'file_write', 'Ingen adgang til mappen')
    await expect.poll(toasts).toEqual(['Ingen adgang til mappen'])

    await openExportDialog(page)
    await choose(page, 'Eksportformat', 'CSV · Opgaveliste')
    await exportButton(page).click()
    await expect.poll(async () => (await hostCalls(page, 'dialog_save')).length).toBe(2)
    await closeDialog(page)
    await openExportDialog(page)
    toasts = await recordToasts(page)
    await settleHostCall(page, 'file_write')
    await expect.poll(toasts).toEqual(['Eksport gemt'])
    expect(await dialog(page).isVisible()).toBe(true)
    const [, written] = await hostCalls(page, 'file_write')
    expect(written.args.path).toBe('/tmp/plan.csv')
  })
})

describe('export dialog actions in every window size', () => {
  // The default window and the smallest one the program allows, that one also at the largest interface scale.
  const sizes = [
    { width: 1440, height: 940, uiScale: 1 },
    { width: 960, height: 640, uiScale: 1 },
    { width: 960, height: 640, uiScale: 1.5 },
  ]
  // PDF with its own paper size is the tallest column of options.
  const formats: [string, string | null][] = [
    ['PNG · Billede', null],
    ['PDF · Dokument', 'Brugerdefineret'],
    ['Projekt · Alle data', null],
    ['CSV · Opgaveliste', null],
  ]

  test('the export button stands in the window and takes a press where it is, with each format', async () => {
    const page = await browser.sharedPage()
    for (const { uiScale, ...size } of sizes) {
      const stored = workspace()
      stored.settings.uiScale = uiScale
      await storeWorkspace(page, stored)
      await page.setViewportSize(size)
      await openProject(page)
      await openExportDialog(page)
      for (const [format, paper] of formats) {
        await choose(page, 'Eksportformat', format)
        if (paper) await choose(page, 'Papirstørrelse', paper)
        // What stands at the button's middle, as the page is now, without any scrolling.
        const hit = await exportButton(page).evaluate((button) => {
          const { left, top, width, height } = button.getBoundingClientRect()
          const x = left + width / 2
          const y = top + height / 2
          return { inside: y + height / 2 <= innerHeight && top >= 0 && x <= innerWidth, reached: button.contains(document.elementFromPoint(x, y)) }
        })
        expect({ size, uiScale, format, ...hit }).toEqual({ size, uiScale, format, inside: true, reached: true })
        expect(await dialog(page).evaluate((element) => element.scrollTop)).toBe(0)
        if (format.startsWith('PDF')) await page.screenshot({ path: `build/export-actions-${size.width}x${size.height}-${uiScale}.png` })
      }
      await closeDialog(page)
    }
  })
})
