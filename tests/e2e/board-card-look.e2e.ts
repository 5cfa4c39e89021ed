import { mkdir } from 'node:fs/promises'
import { describe, expect, test } from 'vitest'
import { fileURLToPath } from 'node:url'
import { statusCards } from '../harness/pages/board-card-fixtures'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'

const browser = useBrowser({ context: { timezoneId: 'Europe/Copenhagen' } })
const shots = fileURLToPath(new URL('../../build/e2e-shots/', import.meta.url))

describe('cards in each status', { timeout: 120_000 }, () => {
  test.each(['light', 'dark'] as const)('%s theme: status texts and dots, saved as a screenshot', async (theme) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'board-cards', { theme, query: { zoom: '0.9' } })
    await page.waitForSelector('.react-flow__node-task')
    await settle(page)
    for (const [id, text] of Object.entries(statusCards)) {
      const status = page.locator(`.react-flow__node-task[data-id="${id}"] .note-status`)
      expect(await status.textContent(), id).toBe(` ${text}`)
    }
    const blocked = page.locator('.note-status.blocked')
    expect(await blocked.count()).toBe(2)
    expect(await page.locator('.react-flow__node-task[data-id="s5"] .note-status svg').count()).toBe(1)
    expect(await page.locator('.react-flow__node-task[data-id="s3"] .status-dot').getAttribute('class')).toBe('status-dot progress')
    await mkdir(shots, { recursive: true })
    await page.screenshot({ path: `${shots}board-cards-${theme}.png`, clip: { x: 187, y: 64, width: 1093, height: 736 } })
  })
})
