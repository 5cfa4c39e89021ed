import { useEffect } from 'react'
import { appStore } from '../state/store'
import type { BoardContextValue } from './board-context'

const edgeKeyGuard = 'input,textarea,select,[contenteditable=true],[role=dialog]'
// Space keeps its own meaning in these: typing, pressing a button, toggling a checkbox or switch, and anything in a dialog or a panel that keeps it.
const spaceGuard =
  'input,textarea,select,button,[contenteditable=""],[contenteditable=true],[role=textbox],[role=checkbox],[role=switch],[role=button],[role=dialog],[role=alertdialog],[data-keeps-space]'

function closest(target: EventTarget | null, selector: string): boolean {
  return typeof Element !== 'undefined' && target instanceof Element && target.closest(selector) !== null
}

/** Whether the board leaves Escape, Delete and Backspace alone: a form field or dialog has them, or a dialog is open. */
export function edgeKeysIgnored(target: EventTarget | null, doc: Pick<Document, 'querySelector'>): boolean {
  return closest(target, edgeKeyGuard) || doc.querySelector('[role="dialog"]') !== null
}

/** The dependency whose drawn edge has the focus when Enter or Space is pressed on it, which picks it as a click does. */
export function edgeChosenByKey(event: Pick<KeyboardEvent, 'key' | 'target' | 'repeat'>): string | null {
  if ((event.key !== 'Enter' && event.key !== ' ') || event.repeat) return null
  if (typeof Element === 'undefined' || !(event.target instanceof Element)) return null
  return event.target.closest('.react-flow__edge')?.getAttribute('data-id') ?? null
}

/** Whether a Space key event belongs to the element it came from rather than to panning. */
export function spaceIgnored(target: EventTarget | null): boolean {
  return closest(target, spaceGuard)
}

/** The board's own keys: Escape and Delete for the selected edge, and Space held to pan. */
export function useBoardKeys(board: BoardContextValue): void {
  const { selectedEdge, setSelectedEdge, setPanKey } = board
  useEffect(() => {
    if (selectedEdge === null) return
    const onKey = (event: KeyboardEvent) => {
      if (edgeKeysIgnored(event.target, document)) return
      if (event.key === 'Escape') {
        setSelectedEdge(null)
        return
      }
      if (event.key !== 'Delete' && event.key !== 'Backspace') return
      event.preventDefault()
      event.stopImmediatePropagation()
      const source = appStore.getState().currentProject()?.dependencies.find((dependency) => dependency.id === selectedEdge)?.source
      const edgeFocused = edgeChosenByKey({ key: 'Enter', target: document.activeElement, repeat: false }) === selectedEdge
      appStore.getState().removeDependency(selectedEdge)
      setSelectedEdge(null)
      // The focused line goes with its dependency: its first card takes the focus, not the page.
      if (edgeFocused && source) document.querySelector<HTMLElement>(`.react-flow__node-task[data-id="${CSS.escape(source)}"] .post-it`)?.focus()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [selectedEdge, setSelectedEdge])

  useEffect(() => {
    const onDown = (event: KeyboardEvent) => {
      if (event.code !== 'Space' || spaceIgnored(event.target)) return
      event.preventDefault()
      setPanKey(true)
    }
    const onUp = (event: KeyboardEvent) => {
      if (event.code === 'Space') setPanKey(false)
    }
    const onBlur = () => setPanKey(false)
    window.addEventListener('keydown', onDown)
    window.addEventListener('keyup', onUp)
    window.addEventListener('blur', onBlur)
    return () => {
      window.removeEventListener('keydown', onDown)
      window.removeEventListener('keyup', onUp)
      window.removeEventListener('blur', onBlur)
    }
  }, [setPanKey])
}
