import type { Locator, Page } from 'playwright-core'

/** The import dialog while it is open. */
export const importDialog = (page: Page): Locator => page.locator('.file-import-dialog')

/** Opens the import dialog from the dashboard, or from the open project's header menu, and waits for it. */
export async function openImportDialog(page: Page): Promise<void> {
  const header = page.locator('.project-header')
  const dashboard = page.locator('.dashboard')
  await header.or(dashboard).first().waitFor()
  if (await header.isVisible()) {
    await header.getByRole('button', { name: 'Projektindstillinger' }).click()
    await page.getByRole('menuitem', { name: 'Importér projekt' }).click()
  } else {
    await dashboard.getByRole('button', { name: 'Importér projekt', exact: true }).click()
  }
  await importDialog(page).waitFor()
}

/**
 * Makes the page's file reads wait until `releaseFileReads`, so a test can act while a file is being read, and counts
 * finished reads in `window.readsDone`. Call before the page loads; reads start at once until `holdFileReads` is called.
 */
export async function allowHeldFileReads(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const read = FileReader.prototype.readAsText
    const seam = window as unknown as { heldReads: (() => void)[]; holdReads: boolean; readsDone: number }
    seam.heldReads = []
    seam.holdReads = false
    seam.readsDone = 0
    FileReader.prototype.readAsText = function (this: FileReader, blob: Blob, encoding?: string) {
      // The reader's handlers and what they start run before its last event.
      this.addEventListener('loadend', () => (seam.readsDone += 1))
      const start = () => read.call(this, blob, encoding)
      if (seam.holdReads) seam.heldReads.push(start)
      else start()
    }
  })
}

export function holdFileReads(page: Page): Promise<void> {
  return page.evaluate(() => {
    ;(window as unknown as { holdReads: boolean }).holdReads = true
  })
}

/** Lets the held reads run and stops holding new ones. */
export function releaseFileReads(page: Page): Promise<void> {
  return page.evaluate(() => {
    const seam = window as unknown as { heldReads: (() => void)[]; holdReads: boolean }
    seam.holdReads = false
    seam.heldReads.splice(0).forEach((start) => start())
  })
}
