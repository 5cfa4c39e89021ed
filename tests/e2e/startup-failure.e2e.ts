import { describe, expect, test } from 'vitest'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, storedText, storedWorkspace, workspaceFixture, workspaceKey } from './app-fixtures'

const browser = useBrowser()

const failureTitle = 'Data kunne ikke åbnes sikkert'
const failureNote = 'Den eksisterende database er bevaret. Ingen data er overskrevet.'

describe('start-up failure', { timeout: 120_000 }, () => {
  test.each([
    { name: 'text that is no JSON', stored: '{"schemaVersion": 1, "projects": [', error: /^SyntaxError: / },
    {
      name: 'a workspace that fails validation',
      stored: JSON.stringify({ ...workspaceFixture(), schemaVersion: 2 }),
      error: /"path": \[\s*"schemaVersion"\s*\]/,
    },
    {
      name: 'a workspace with half a character, which the host would refuse',
      stored: JSON.stringify({ ...workspaceFixture(), note: 'x\udc00' }),
      error: /"path": \[\s*"note"\s*\],\s*"message": "Teksten indeholder et halvt tegn"/,
    },
  ])('$name shows the failure screen with the error and writes nothing', async ({ stored, error }) => {
    const page = await browser.newPage()
    await seedStorage(page, stored)
    await openApp(page)
    await page.waitForSelector(`.startup h1:text-is("${failureTitle}")`)
    const texts = await page.locator('.startup p').allTextContents()
    expect(texts).toHaveLength(2)
    expect(texts[0]).toMatch(error)
    expect(texts[1]).toBe(failureNote)
    expect(await page.locator('.startup .startup-title').count()).toBe(0)
    expect(await page.locator('.startup .official-logo').count()).toBe(1)
    // Nothing written back: the stored text is exactly what was there.
    await page.waitForTimeout(300)
    expect(await storedText(page)).toBe(stored)
    expect(await page.evaluate(() => document.documentElement.dataset.taskPalette)).toBeUndefined()
  })

  test('"Prøv igen" fails again while the storage is broken and recovers once it is fixed', async () => {
    const page = await browser.newPage()
    await seedStorage(page, 'not json')
    await openApp(page)
    await page.waitForSelector(`.startup h1:text-is("${failureTitle}")`)
    await page.screenshot({ path: 'shots/app-startup-failure.png' })

    await page.click('button:text-is("Prøv igen")')
    await page.waitForTimeout(200)
    expect(await page.locator(`.startup h1:text-is("${failureTitle}")`).count()).toBe(1)
    expect(await storedText(page)).toBe('not json')

    const fixed = workspaceFixture({ onboarded: true, userName: 'Ada' })
    await page.evaluate(({ key, text }) => localStorage.setItem(key, text), { key: workspaceKey, text: JSON.stringify(fixed) })
    // Back to the loading view while the start-up wait runs, then the shell; the view is watched for from before the
    // press, since a slow step after it could outlast the wait.
    const loading = page.evaluate(
      () =>
        new Promise<void>((shown) => {
          new MutationObserver((_, observer) => {
            if (!document.querySelector('.startup .startup-title')) return
            observer.disconnect()
            shown()
          }).observe(document.body, { childList: true, subtree: true })
        }),
    )
    await page.click('button:text-is("Prøv igen")')
    await loading
    await page.waitForSelector('.app-shell .dashboard')
    expect((await storedWorkspace(page))?.settings.userName).toBe('Ada')
  })

  test('a failed save-back after a good load is no start-up failure: the shell shows it as a save error', async () => {
    const page = await browser.newPage()
    await seedStorage(page, workspaceFixture({ onboarded: true, userName: 'Ada' }))
    await page.addInitScript(() => {
      const setItem = Storage.prototype.setItem
      ;(window as unknown as { storageFull: boolean }).storageFull = true
      Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
        if ((window as unknown as { storageFull: boolean }).storageFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError')
        setItem.call(this, key, value)
      }
    })
    await openApp(page)
    await page.waitForSelector('.app-shell .dashboard')
    expect(await page.locator(`text=${failureTitle}`).count()).toBe(0)
    const retry = page.locator('button:text-is("Gemning fejlede · prøv igen")')
    await retry.waitFor()
    expect(await retry.getAttribute('title')).toBe('QuotaExceededError: The quota has been exceeded.')

    // Storage frees and "prøv igen" is pressed in one step: the shell's own retry, due any moment, cannot take the
    // button away between the two.
    await page.evaluate(() => {
      ;(window as unknown as { storageFull: boolean }).storageFull = false
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Gemning fejlede · prøv igen')
      button!.click()
    })
    await page.waitForFunction(() => !document.body.textContent?.includes('Gemning fejlede'))
    expect((await storedWorkspace(page))?.settings.userName).toBe('Ada')
  })
})
