import type { Page } from 'playwright-core'

/** Opens the export dialog of the open project from its header and waits for it. */
export async function openExportDialog(page: Page): Promise<void> {
  await page.locator('[data-placeholder=project-header], .project-header').getByRole('button', { name: 'Eksportér', exact: true }).click()
  await page.locator('.export-dialog').waitFor()
}
