import type { Page } from 'playwright-core'

/**
 * Starts recording, in the page, each toast that comes from now on (and each new text of one showing); gives the
 * texts so far. A toast is gone after a few seconds, and a loaded machine can take longer than that between the step
 * that shows it and the look (a download read, an import's reload), so a test reads what was shown, not what still
 * shows. A toast showing when the record starts is not in it: a same text said again while it shows changes nothing.
 * `selector` names the toast's element where a harness page shows the store's toast in a stand-in of its own.
 */
export async function recordToasts(page: Page, selector = '.toast'): Promise<() => Promise<string[]>> {
  await page.evaluate((selector) => {
    const seen: string[] = []
    const shown = new WeakMap<Element, string>()
    const note = (record: boolean) => {
      for (const toast of document.querySelectorAll(selector)) {
        const text = toast.textContent ?? ''
        if (shown.get(toast) === text) continue
        shown.set(toast, text)
        // A stand-in that stays on the page empties between toasts.
        if (record && text !== '') seen.push(text)
      }
    }
    const seam = window as unknown as { toastRecord?: { seen: string[]; observer: MutationObserver } }
    seam.toastRecord?.observer.disconnect()
    note(false)
    const observer = new MutationObserver(() => note(true))
    observer.observe(document.body, { childList: true, subtree: true, characterData: true })
    seam.toastRecord = { seen, observer }
  }, selector)
  return () => page.evaluate(() => (window as unknown as { toastRecord?: { seen: string[] } }).toastRecord?.seen ?? [])
}
