import { describe, expect, test } from 'vitest'
import { openApp, useBrowser } from './support/browser'
import { captureDownload } from './app-fixtures'

const browser = useBrowser()

describe('download capture', { timeout: 120_000 }, () => {
  test('a file the page hands to the browser arrives with its name and contents', async () => {
    const page = await browser.newPage({ acceptDownloads: true })
    await openApp(page)
    const { name, text } = await captureDownload(page, () =>
      page.evaluate(() => {
        // The same path the interface takes for a file in a plain browser: an object URL on a download link.
        const link = document.createElement('a')
        link.href = URL.createObjectURL(new Blob(['Opgave;Fase\nSkitse;Grundlag\n'], { type: 'text/csv' }))
        link.download = 'Et nyt sted at begynde.csv'
        link.click()
      }),
    )
    expect(name).toBe('Et nyt sted at begynde.csv')
    expect(text).toBe('Opgave;Fase\nSkitse;Grundlag\n')
  })
})
