// @vitest-environment jsdom
import { act } from 'react'
import { describe, expect, test } from 'vitest'
import { Dialog, DialogContent, DialogDescription, DialogTitle } from './dialog'
import { mount } from './testing/mount'

type Shown = { first: boolean; second: boolean; inner: boolean }

// Two dialogs side by side, the second opened from a button in the first, which may leave meanwhile.
function Pair({ shown }: { shown: Shown }) {
  const dialog = (name: string, open: boolean, inner?: boolean) => (
    <Dialog open={open}>
      <DialogContent>
        <DialogTitle>{name}</DialogTitle>
        <DialogDescription>{name}</DialogDescription>
        {inner && (
          <button type="button">Videre</button>
        )}
      </DialogContent>
    </Dialog>
  )
  return (
    <>
      <button type="button">Opener</button>
      {dialog('Første', shown.first, shown.inner)}
      {dialog('Anden', shown.second)}
    </>
  )
}

const byText = (text: string) => [...document.querySelectorAll<HTMLElement>('button, [role=dialog]')].find((element) => element.textContent === text)!
// The primitive hands the focus on a task after a dialog has gone.
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)))

describe('focus back when a dialog closes that another dialog opened', () => {
  test('one that replaced the dialog it was chosen in gives the focus to what opened that one', async () => {
    const view = mount(<Pair shown={{ first: false, second: false, inner: false }} />)
    byText('Opener').focus()
    view.render(<Pair shown={{ first: true, second: false, inner: false }} />)
    view.render(<Pair shown={{ first: false, second: true, inner: false }} />)
    await settle()
    view.render(<Pair shown={{ first: false, second: false, inner: false }} />)
    await settle()
    expect(document.activeElement).toBe(byText('Opener'))
  })

  test('one opened over a dialog that stays, from a button that left, keeps the focus in that dialog', async () => {
    const view = mount(<Pair shown={{ first: true, second: false, inner: true }} />)
    await settle()
    byText('Videre').focus()
    view.render(<Pair shown={{ first: true, second: true, inner: true }} />)
    view.render(<Pair shown={{ first: true, second: true, inner: false }} />)
    view.render(<Pair shown={{ first: true, second: false, inner: false }} />)
    await settle()
    expect(document.activeElement?.getAttribute('role')).toBe('dialog')
    expect(document.activeElement?.textContent).toContain('Første')
  })
})
