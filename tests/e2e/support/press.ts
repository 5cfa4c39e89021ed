import type { Page } from 'playwright-core'

/**
 * A press and release at the middle of `selector` with no move before it: the pointer enters with the press in one
 * input, as when a control was drawn under a still pointer or the window's first event is a press.
 */
export async function pressWithoutMove(page: Page, selector: string): Promise<void> {
  const box = await page.locator(selector).boundingBox()
  if (!box) throw new Error(`${selector} is not shown`)
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2, button: 'left' as const, clickCount: 1 }
  const session = await page.context().newCDPSession(page)
  try {
    await session.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at })
    await session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at })
  } finally {
    await session.detach()
  }
}
