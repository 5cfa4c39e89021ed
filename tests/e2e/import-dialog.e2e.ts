import { closeSync, ftruncateSync, mkdtempSync, openSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { projectFileText } from '../../interface/exchange/data-export'
import type { Project, Workspace } from '../../interface/model/schema'
import { basicProject, emptyProject, fixtureWorkspace } from '../harness/pages/board-fixtures'
import { captureDownload, fakeDesktopHost, hostCalls, refuseHostCalls, seedStorage, settleHostCall, storedWorkspace } from './app-fixtures'
import { openApp, useBrowser } from './support/browser'
import { openExportDialog } from './support/export'
import { allowHeldFileReads, holdFileReads, importDialog, openImportDialog, releaseFileReads } from './support/import'
import { recordToasts } from './support/toasts'

// The import dialog in the built app, in a plain browser and over the stand-in desktop host.
const browser = useBrowser()
// Reading, checking and the rows' motion take a moment, which a busy machine may stretch.
const settled = { timeout: 15_000 }
const files = mkdtempSync(join(tmpdir(), 'vestrand-import-'))
afterAll(() => rmSync(files, { recursive: true, force: true }))

/** The open project (second in the list, in a folder of this workspace) after an empty one. */
function workspace(): Workspace {
  const result = fixtureWorkspace(emptyProject())
  const open = basicProject()
  open.folderId = 'f-here'
  result.projects.push(open)
  result.folders = [{ id: 'f-here', name: 'Her', color: '#ab83b4' }]
  return result
}

/** The fixture project under another name, as a file from elsewhere would hold it. */
function named(name: string, change: (project: Project) => void = () => undefined): Project {
  const project = basicProject()
  project.id = `from-${name.length}-${name.slice(0, 8)}`
  project.name = name
  change(project)
  return project
}

const payload = (name: string, text: string) => ({ name, mimeType: 'application/json', buffer: Buffer.from(text, 'utf8') })
const projectPayload = (fileName: string, project: Project) => payload(fileName, projectFileText(project))

/** Writes a file for the picker; with `size` it is a sparse file of that many zero bytes. */
function written(name: string, text: string, size?: number): string {
  const path = join(files, name)
  if (size === undefined) writeFileSync(path, text)
  else {
    const handle = openSync(path, 'w')
    ftruncateSync(handle, size)
    closeSync(handle)
  }
  return path
}

const picker = (page: Page) => importDialog(page).getByLabel('Vælg projektfiler')
const rows = (page: Page) => importDialog(page).locator('li')
const meta = (page: Page) => rows(page).locator('p:nth-of-type(2)').allTextContents()
const statuses = (page: Page) => rows(page).locator('.sr-only').allTextContents()
const progress = (page: Page) => rows(page).getByRole('progressbar').evaluateAll((bars) => bars.map((bar) => bar.getAttribute('aria-valuenow')))
const summaries = (page: Page) => importDialog(page).locator('.import-project-summary')
const importButton = (page: Page) => importDialog(page).locator('button[data-slot=button]')
const errorLine = (page: Page) => importDialog(page).locator('.form-error[role=alert]')
const modeSelect = (page: Page) => importDialog(page).getByRole('combobox', { name: 'Importmetode' })
const warning = (page: Page) => importDialog(page).getByText('Det åbne projekt erstattes. Gem først, hvis du vil bevare den nuværende tilstand i en backup.')
const toast = (page: Page) => page.locator('.toast')

async function waitForRows(page: Page, statusList: string[]): Promise<void> {
  await expect.poll(() => statuses(page), settled).toEqual(statusList)
}

async function modeOptions(page: Page): Promise<string[]> {
  await modeSelect(page).click()
  const options = await page.getByRole('option').allTextContents()
  await page.keyboard.press('Escape')
  await page.getByRole('listbox').waitFor({ state: 'detached' })
  return options
}

async function closeDialog(page: Page): Promise<void> {
  await page.keyboard.press('Escape')
  await importDialog(page).waitFor({ state: 'detached' })
}

async function openProject(page: Page, name: string): Promise<void> {
  await page.locator('.project-open', { hasText: name }).click()
  await page.locator('.project-header h1', { hasText: name }).waitFor()
}

async function showDashboard(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Projekter', exact: true }).first().click()
  await page.locator('.dashboard').waitFor()
}

describe('import dialog in a browser', () => {
  let page: Page

  beforeAll(async () => {
    const context = await browser.browser.newContext({ acceptDownloads: true, viewport: { width: 1440, height: 900 } })
    page = await context.newPage()
    await allowHeldFileReads(page)
    await seedStorage(page, workspace())
    await openApp(page)
    await page.locator('.dashboard').waitFor()
  })
  afterAll(async () => {
    await page.context().close()
  })

  test('three valid files among a failed one: removing the failed one enables the button; the first opens with the arrival mark', async () => {
    await openImportDialog(page)
    const dialog = importDialog(page)
    expect(await dialog.getByRole('heading').textContent()).toBe('Importér projekt')
    expect(await modeOptions(page)).toEqual(['Importér som nyt projekt'])
    expect([await importButton(page).textContent(), await importButton(page).isDisabled()]).toEqual(['Importér projekt', true])

    const names = ['Ankomst A', 'Ankomst B', 'Ankomst C']
    await picker(page).setInputFiles([
      projectPayload('a.vestrand-projekt', named(names[0])),
      payload('forkert.vestrand-projekt.bak', '{}'),
      projectPayload('B.JSON', named(names[1], (project) => (project.milestones = []))),
      projectPayload('c.tarnvik', named(names[2])),
    ])
    await waitForRows(page, ['Klar', 'Afvist', 'Klar', 'Klar'])
    expect((await meta(page))[1]).toBe('BAK · 2 B · Error: Vælg en Vestrand-projektfil')
    expect(await summaries(page).evaluateAll((rows) => rows.map((row) => [row.querySelector('strong')?.textContent, row.querySelector('p')?.textContent]))).toEqual([
      [names[0], '6 opgaver · 3 faser · 1 milepæle'],
      [names[1], '6 opgaver · 3 faser · 0 milepæle'],
      [names[2], '6 opgaver · 3 faser · 1 milepæle'],
    ])
    expect([await importButton(page).textContent(), await importButton(page).isDisabled()]).toEqual(['Importér projekter', true])

    // The look of the dialog's own classes, on its real markup.
    const look = await dialog.evaluate((element) => {
      const upload = element.querySelector('.flow-file-upload')!
      const summary = getComputedStyle(element.querySelector('.import-project-summary')!)
      const zone = getComputedStyle(upload.querySelector(':scope > button')!)
      const surface = getComputedStyle(document.documentElement).getPropertyValue('--surface').trim()
      const probe = document.createElement('i')
      probe.style.color = surface
      document.body.append(probe)
      const surfaceColor = getComputedStyle(probe).color
      probe.remove()
      return {
        width: getComputedStyle(element).maxWidth,
        margin: getComputedStyle(upload).margin,
        zone: zone.backgroundColor === surfaceColor && zone.boxShadow.includes('inset'),
        rowSurface: getComputedStyle(upload.querySelector('li')!).backgroundColor === surfaceColor,
        remove: getComputedStyle(upload.querySelector('li button')!).boxShadow,
        summary: [summary.display, summary.alignItems, summary.gap, summary.paddingTop, summary.paddingBottom],
        counts: [getComputedStyle(element.querySelector('.import-project-summary p')!).fontSize],
        icon: element.querySelector('.import-project-summary svg')!.getAttribute('width'),
      }
    })
    expect(look).toEqual({
      width: '650px',
      margin: '12px 0px 16px',
      zone: true,
      rowSurface: true,
      remove: 'none',
      summary: ['flex', 'center', '10px', '10px', '10px'],
      counts: ['11px'],
      icon: '18',
    })

    await dialog.getByRole('button', { name: 'Fjern forkert.vestrand-projekt.bak', exact: true }).click()
    await expect.poll(() => importButton(page).isEnabled(), settled).toBe(true)
    const before = (await storedWorkspace(page))!.projects.length
    // The arrival mark is brief: the page notes when the main area takes it.
    await page.evaluate(() => {
      const seam = window as unknown as { arrivals: number }
      seam.arrivals = 0
      const main = document.querySelector('.main-area')!
      let marked = false
      new MutationObserver(() => {
        if (main.classList.contains('import-arrival') && !marked) seam.arrivals += 1
        marked = main.classList.contains('import-arrival')
      }).observe(main, { attributes: true, attributeFilter: ['class'] })
    })
    const toasts = await recordToasts(page)
    await importButton(page).click()
    await expect.poll(toasts, settled).toEqual(['3 projekter importeret'])
    await importDialog(page).waitFor({ state: 'detached' })
    await page.locator('.project-header h1', { hasText: names[0] }).waitFor()
    await page.waitForFunction(() => (window as unknown as { arrivals: number }).arrivals === 1)
    await page.locator('.main-area:not(.import-arrival)').waitFor()
    expect(await page.evaluate(() => (window as unknown as { arrivals: number }).arrivals)).toBe(1)
    await expect.poll(async () => (await storedWorkspace(page))!.projects.map((project) => project.name).slice(before), settled).toEqual(names)
  })

  test('a file removed while it is read leaves no summary row; adding it again reads it anew', async () => {
    await showDashboard(page)
    await openImportDialog(page)
    const file = projectPayload('sent.vestrand-projekt', named('Sent projekt'))
    const reads = await page.evaluate(() => (window as unknown as { readsDone: number }).readsDone)
    await holdFileReads(page)
    await picker(page).setInputFiles(file)
    await waitForRows(page, ['Indlæser'])
    await importDialog(page).getByRole('button', { name: 'Fjern sent.vestrand-projekt' }).click()
    await expect.poll(() => rows(page).count(), settled).toBe(0)
    await releaseFileReads(page)
    // The late read has reached the dialog once the reader's last event is out; it left nothing.
    await page.waitForFunction((count) => (window as unknown as { readsDone: number }).readsDone === count + 1, reads)
    expect([await summaries(page).count(), await rows(page).count()]).toEqual([0, 0])
    await picker(page).setInputFiles(file)
    await waitForRows(page, ['Klar'])
    await expect.poll(() => summaries(page).count(), settled).toBe(1)
    expect(await summaries(page).locator('strong').textContent()).toBe('Sent projekt')
    await importDialog(page).getByRole('button', { name: 'Fjern sent.vestrand-projekt' }).click()
    await expect.poll(() => summaries(page).count(), settled).toBe(0)
    expect(await importButton(page).isDisabled()).toBe(true)
    await closeDialog(page)
  })

  test('a project name without spaces breaks in its summary and leaves the dialog its width', async () => {
    await showDashboard(page)
    await openImportDialog(page)
    await picker(page).setInputFiles(projectPayload('lang.vestrand-projekt', named('Projektplan_Q1_2025_kvalitetssikring_og_arbejdsmiljoe_gennemgang_med_styregruppen_final_v3')))
    await waitForRows(page, ['Klar'])
    await expect.poll(() => summaries(page).count(), settled).toBe(1)
    const [wide, room] = await importDialog(page).evaluate((dialog) => [dialog.scrollWidth, dialog.clientWidth])
    expect(wide).toBe(room)
    await closeDialog(page)
  })

  test('replace is offered only with an open project and one file; it keeps the id and place, takes the name, clears a foreign folder', async () => {
    await showDashboard(page)
    await openProject(page, 'Harness-projekt')
    await openImportDialog(page)
    const replacement = named('Erstatning', (project) => {
      project.folderId = 'f-elsewhere'
      project.tasks[0].title = 'Fra filen'
    })
    await picker(page).setInputFiles(projectPayload('erstatning.json', replacement))
    await waitForRows(page, ['Klar'])
    expect(await modeOptions(page)).toEqual(['Importér som nyt projekt', 'Erstat åbent projekt'])
    await modeSelect(page).click()
    await page.getByRole('option', { name: 'Erstat åbent projekt' }).click()
    await warning(page).waitFor()

    // A second file: only new projects, no choice shown, no warning; removing it brings both back.
    await picker(page).setInputFiles(projectPayload('anden.json', named('Anden')))
    await waitForRows(page, ['Klar', 'Klar'])
    expect(await modeOptions(page)).toEqual(['Importér som nyt projekt'])
    expect(await modeSelect(page).textContent()).toBe('')
    expect(await warning(page).count()).toBe(0)
    await importDialog(page).getByRole('button', { name: 'Fjern anden.json' }).click()
    await warning(page).waitFor()
    expect(await modeSelect(page).textContent()).toBe('Erstat åbent projekt')

    const before = (await storedWorkspace(page))!.projects
    const toasts = await recordToasts(page)
    await importButton(page).click()
    await expect.poll(toasts, settled).toEqual(['Projekt importeret'])
    await page.locator('.project-header h1', { hasText: 'Erstatning' }).waitFor()
    const after = (await storedWorkspace(page))!.projects
    expect(after.map((project) => project.id)).toEqual(before.map((project) => project.id))
    const replaced = after[1]
    expect([replaced.id, replaced.name, replaced.folderId, replaced.tasks[0].title]).toEqual(['p-basic', 'Erstatning', null, 'Fra filen'])
    // The imported project is opened after the dialog's last step, which stamps it; the next case must find that saved.
    await expect.poll(async () => (await storedWorkspace(page))!.projects[1].lastOpened, settled).not.toBe(replacement.lastOpened)
  })

  test('a name pushed past 500 characters by the suffix: the import is refused and says so, nothing is added', async () => {
    const long = named('N'.repeat(492))
    const before = await storedWorkspace(page)
    await openImportDialog(page)
    await picker(page).setInputFiles([projectPayload('lang.json', long), projectPayload('lang.json', long)])
    await waitForRows(page, ['Klar', 'Klar'])
    const toasts = await recordToasts(page)
    await importButton(page).click()
    await expect.poll(() => errorLine(page).textContent(), settled).toBe('Error: Importen blev afvist')
    await expect.poll(toasts, settled).toEqual([expect.stringMatching(/^Ændring afvist: /)])
    await waitForRows(page, ['Klar', 'Klar'])
    expect(await progress(page)).toEqual(['100', '100'])
    expect([await importButton(page).textContent(), await importButton(page).isEnabled()]).toEqual(['Importér projekter', true])
    expect(await storedWorkspace(page)).toEqual(before)
    // Adding a file clears the error line.
    await picker(page).setInputFiles(projectPayload('kort.json', named('Kort')))
    await expect.poll(() => errorLine(page).count(), settled).toBe(0)
    await closeDialog(page)
    expect(await toasts()).toEqual([expect.stringMatching(/^Ændring afvist: /)])
  })

  test('round trip: the exported project file imports as an equal project; replaced by identical content it still succeeds', async () => {
    await showDashboard(page)
    await openProject(page, 'Erstatning')
    await openExportDialog(page)
    const exportDialog = page.locator('.export-dialog')
    await exportDialog.getByRole('combobox', { name: 'Eksportformat' }).click()
    await page.getByRole('option', { name: 'Projekt · Alle data', exact: true }).click()
    const exported = await captureDownload(page, () => exportDialog.locator('.export-actions > button').click())
    await exportDialog.waitFor({ state: 'detached' })
    const original = (await storedWorkspace(page))!.projects.find((project) => project.id === 'p-basic')!

    await openImportDialog(page)
    await picker(page).setInputFiles({ name: exported.name, mimeType: '', buffer: exported.bytes })
    await waitForRows(page, ['Klar'])
    await importButton(page).click()
    await page.locator('.project-header h1', { hasText: 'Erstatning — import' }).waitFor()
    const stored = (await storedWorkspace(page))!.projects
    const copy = stored[stored.length - 1]
    expect(copy.id).not.toBe(original.id)
    expect(copy.name).toBe('Erstatning — import')
    expect({ ...copy, id: original.id, name: original.name, lastOpened: original.lastOpened }).toEqual(original)

    // The copy as it stands now, stamped by its opening, replaces itself: nothing changes, and the import succeeds.
    await openExportDialog(page)
    await exportDialog.getByRole('combobox', { name: 'Eksportformat' }).click()
    await page.getByRole('option', { name: 'Projekt · Alle data', exact: true }).click()
    const same = await captureDownload(page, () => exportDialog.locator('.export-actions > button').click())
    await exportDialog.waitFor({ state: 'detached' })
    const current = (await storedWorkspace(page))!.projects
    await openImportDialog(page)
    await picker(page).setInputFiles({ name: same.name, mimeType: '', buffer: same.bytes })
    await waitForRows(page, ['Klar'])
    await modeSelect(page).click()
    await page.getByRole('option', { name: 'Erstat åbent projekt' }).click()
    const toasts = await recordToasts(page)
    await importButton(page).click()
    await expect.poll(toasts, settled).toEqual(['Projekt importeret'])
    await importDialog(page).waitFor({ state: 'detached' })
    const now = (await storedWorkspace(page))!.projects
    expect(now.map((project) => ({ ...project, lastOpened: '' }))).toEqual(current.map((project) => ({ ...project, lastOpened: '' })))
  })
})

describe('import dialog in the desktop host', () => {
  async function desktopPage(held: string[] = []): Promise<Page> {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } })
    await fakeDesktopHost(page, { stored: JSON.stringify(workspace()), held })
    await openApp(page)
    await page.locator('.dashboard').waitFor()
    return page
  }

  test('bad files in one go: each row with its message, the button disabled, and after closing nothing stored or saved', async () => {
    const page = await desktopPage()
    const good = projectFileText(named('God'))
    const envelope = (change: (file: { schemaVersion: number; project: Project }) => void) => {
      const file = { schemaVersion: 1, format: 'vestrand-project', project: named('Forkert') }
      change(file)
      return JSON.stringify(file)
    }
    const bad: [string, string, number | undefined, string][] = [
      ['stor.json', '', 50_000_001, 'Error: Fil større end 50 MB'],
      ['plan.vestrand-projekt.bak', good, undefined, 'Error: Vælg en Vestrand-projektfil'],
      ['tom.json', '', undefined, 'Filen indeholder ugyldig JSON'],
      ['styretegn.json', good.replace('"Afklar rammer"', '"Afklar\u0001rammer"'), undefined, 'Filen indeholder ugyldig JSON'],
      ['version.json', envelope((file) => (file.schemaVersion = 2)), undefined, 'Ugyldig Vestrand-projektfil'],
      ['kreds.json', envelope((file) => file.project.dependencies.push({ id: 'd5', source: 't3', target: 't1', type: 'depends' })), undefined, 'Ugyldig Vestrand-projektfil'],
      ['navn.json', envelope((file) => (file.project.name = 'x'.repeat(501))), undefined, 'Ugyldig Vestrand-projektfil'],
      ['periode.json', envelope((file) => (file.project.tasks[0].start = '2025-02-20')), undefined, 'Ugyldig Vestrand-projektfil'],
    ]
    const saves = (await hostCalls(page, 'save_workspace')).length
    const stored = (await page.evaluate(() => (window as unknown as { __fakeHost: { stored: string } }).__fakeHost.stored))
    await openImportDialog(page)
    await picker(page).setInputFiles(bad.map(([name, text, size]) => written(name, text, size)))
    await waitForRows(page, bad.map(() => 'Afvist'))
    expect((await meta(page)).map((line) => line.split(' · ').slice(2).join(' · '))).toEqual(bad.map(([, , , message]) => message))
    expect((await meta(page))[0]).toBe('JSON · 48 MB · Error: Fil større end 50 MB')
    expect(await summaries(page).count()).toBe(0)
    expect(await importButton(page).isDisabled()).toBe(true)
    await closeDialog(page)
    expect((await hostCalls(page, 'save_workspace')).length).toBe(saves)
    expect(await page.evaluate(() => (window as unknown as { __fakeHost: { stored: string } }).__fakeHost.stored)).toBe(stored)

    // Half a character, in a title or in a key the project drops: well-formed JSON that the host would refuse to store.
    const halves: [string, string][] = [
      ['halvt-tegn.json', envelope((file) => (file.project.tasks[0].title = 'Afklar \ud800'))],
      ['noegle.json', envelope((file) => Object.assign(file, { ['note\udc00']: 1 }))],
    ]
    await openImportDialog(page)
    await picker(page).setInputFiles(halves.map(([name, text]) => payload(name, text)))
    await waitForRows(page, ['Afvist', 'Afvist'])
    expect((await meta(page)).map((line) => line.split(' · ').slice(2).join(' · '))).toEqual(['Ugyldig Vestrand-projektfil', 'Ugyldig Vestrand-projektfil'])
    expect(await importButton(page).isDisabled()).toBe(true)
    await closeDialog(page)
    expect((await hostCalls(page, 'save_workspace')).length).toBe(saves)

    // An escaped control character is valid JSON, and so is a whole pair escaped in upper case: the file imports with them.
    await openImportDialog(page)
    await picker(page).setInputFiles(payload('escaped.json', good.replace('"Afklar rammer"', '"Afklar\\u0001rammer \\uD83D\\uDE00"')))
    await waitForRows(page, ['Klar'])
    await importButton(page).click()
    await page.locator('.project-header h1', { hasText: 'God' }).waitFor()
    await expect.poll(async () => {
      const workspace = JSON.parse((await page.evaluate(() => (window as unknown as { __fakeHost: { stored: string } }).__fakeHost.stored))) as Workspace
      return workspace.projects.find((project) => project.name === 'God')?.tasks[0].title
    }, settled).toBe('Afklar\u0001rammer 😀')
  })

  test('a save that failed before the import: its text, nothing added, the button enabled', async () => {
    const page = await desktopPage(['save_workspace'])
    // The start's save-back is the latest save, and it fails; so does every try after it.
    await refuseHostCalls(page, 'save_workspace', 'Disken er fuld')
    await settleHostCall(page, 'save_workspace', 'Disken er fuld')
    const cards = await page.locator('.project-open').count()
    await openImportDialog(page)
    await picker(page).setInputFiles(projectPayload('plan.json', named('Ny plan')))
    await waitForRows(page, ['Klar'])
    await importButton(page).click()
    await expect.poll(() => errorLine(page).textContent(), settled).toBe('Disken er fuld')
    expect([await importButton(page).isEnabled(), await importButton(page).textContent()]).toEqual([true, 'Importér projekt'])
    await waitForRows(page, ['Klar'])
    expect(await page.locator('.project-open').count()).toBe(cards)
  })

  test('closing is refused while importing; a failed save after the change leaves the files at 85 % and the button disabled', async () => {
    const page = await desktopPage(['save_workspace'])
    await settleHostCall(page, 'save_workspace')
    const cards = await page.locator('.project-open').count()
    await openImportDialog(page)
    await picker(page).setInputFiles([projectPayload('en.json', named('Første')), projectPayload('to.json', named('Anden'))])
    await waitForRows(page, ['Klar', 'Klar'])
    await importButton(page).click()
    await expect.poll(() => importButton(page).textContent(), settled).toBe('Åbner projekt…')
    const upload: Locator = importDialog(page).locator('.flow-file-upload')
    expect(await upload.evaluate((element) => [element.classList.contains('is-importing'), getComputedStyle(element).pointerEvents])).toEqual([true, 'none'])
    await page.keyboard.press('Escape')
    await importDialog(page).locator('[data-slot=dialog-close]').click()
    await page.mouse.click(5, 5)
    expect(await importDialog(page).isVisible()).toBe(true)

    await settleHostCall(page, 'save_workspace', 'Disken er fuld')
    await expect.poll(() => errorLine(page).textContent(), settled).toBe('Disken er fuld')
    expect(await progress(page)).toEqual(['85', '85'])
    // A row's status icon changes once the old one has faded out, which a busy page can hold back.
    await waitForRows(page, ['Indlæser', 'Indlæser'])
    expect([await importButton(page).isDisabled(), await importButton(page).textContent()]).toEqual([true, 'Importér projekter'])
    // The projects are in the workspace already; the dialog can be closed.
    expect(await page.locator('.project-open').count()).toBe(cards + 2)
    await closeDialog(page)
    expect(await toast(page).filter({ hasText: 'importeret' }).count()).toBe(0)
  })
})
