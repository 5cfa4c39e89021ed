import { useRef, type ReactNode } from 'react'
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuSeparator, ContextMenuTrigger } from '../kit/context-menu'
import { appStore } from '../state/store'

type ClipboardCommand = 'copy' | 'cut' | 'paste'

/** The shell's own menu for every right-click that no element claims for a menu of its own. */
export function AppContextMenu({ children, onSettings }: { children: ReactNode; onSettings: () => void }) {
  const canUndo = appStore((state) => state.history.length > 0)
  const canRedo = appStore((state) => state.future.length > 0)
  const target = useRef<Element | null>(null)

  const clipboard = (command: ClipboardCommand) => {
    // The field that was right-clicked gets the focus back, so the command acts on its selection.
    if (target.current instanceof HTMLElement || target.current instanceof SVGElement) target.current.focus({ preventScroll: true })
    document.execCommand(command)
  }

  return (
    <ContextMenu>
      <ContextMenuTrigger>
        <div
          className="application-context-surface"
          onContextMenu={(event) => {
            if (!event.defaultPrevented && event.target instanceof Element) target.current = event.target
          }}
        >
          {children}
        </div>
      </ContextMenuTrigger>
      <ContextMenuContent ariaLabel="Appmenu">
        <ContextMenuItem onSelect={() => clipboard('copy')}>Kopiér</ContextMenuItem>
        <ContextMenuItem onSelect={() => clipboard('cut')}>Klip</ContextMenuItem>
        <ContextMenuItem onSelect={() => clipboard('paste')}>Indsæt</ContextMenuItem>
        <ContextMenuSeparator />
        <ContextMenuItem disabled={!canUndo} onSelect={() => appStore.getState().undo()}>
          Fortryd
        </ContextMenuItem>
        <ContextMenuItem disabled={!canRedo} onSelect={() => appStore.getState().redo()}>
          Gentag
        </ContextMenuItem>
        <ContextMenuSeparator />
        <ContextMenuItem onSelect={onSettings}>Indstillinger</ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  )
}
