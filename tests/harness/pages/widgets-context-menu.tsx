import { useState } from 'react'
import { createPortal } from 'react-dom'
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuLabel,
  ContextMenuSeparator,
  ContextMenuTrigger,
} from '../../../interface/kit/context-menu'
import { seedSettings } from './widgets-settings'

seedSettings()

// An application menu around everything, a card with its own menu inside it, a disabled trigger and a portalled box.
export default function ContextMenuPage() {
  const [log, setLog] = useState<string[]>([])
  const note = (entry: string) => setLog((entries) => [...entries, entry])
  const scale = new URLSearchParams(location.search).get('scale')
  if (scale) document.documentElement.style.setProperty('--ui-scale', scale)

  return (
    <ContextMenu>
      <ContextMenuTrigger>
        <main id="surface" className="relative min-h-[1600px] p-6">
          <output id="log" className="block text-xs">
            {log.join(',')}
          </output>
          <ContextMenu>
            <ContextMenuTrigger>
              <div id="card" role="group" aria-label="Kort" tabIndex={0} className="mt-6 h-24 w-[300px] rounded-lg border bg-card p-3">
                Opgavekort
              </div>
            </ContextMenuTrigger>
            <ContextMenuContent ariaLabel="Kortmenu" className="flow-folder-context">
              <ContextMenuLabel>Opgave</ContextMenuLabel>
              <ContextMenuItem onSelect={() => note('open')}>Åbn opgave</ContextMenuItem>
              <ContextMenuItem onSelect={() => note('copy')}>Kopiér</ContextMenuItem>
              <ContextMenuItem disabled onSelect={() => note('locked')}>
                Lås op
              </ContextMenuItem>
              <ContextMenuItem onSelect={() => note('rename')}>Omdøb</ContextMenuItem>
              <ContextMenuItem onSelect={() => note('return')} textValue="Returnér">
                <span aria-hidden="true">↩</span> Returnér
              </ContextMenuItem>
              <ContextMenuItem closeOnSelect={false} onSelect={() => note('stay')}>
                Bliv åben
              </ContextMenuItem>
              <ContextMenuSeparator />
              <ContextMenuItem tone="destructive" onSelect={() => note('delete')}>
                Slet
              </ContextMenuItem>
            </ContextMenuContent>
          </ContextMenu>
          <div id="inner-scroll" className="mt-6 h-24 w-64 overflow-auto border">
            <div className="h-96">indre rulleområde</div>
          </div>
          <ContextMenu>
            <ContextMenuTrigger disabled>
              <div id="disabled-trigger" className="mt-6 w-40 border p-2">
                Ingen menu
              </div>
            </ContextMenuTrigger>
            <ContextMenuContent ariaLabel="Slået fra">
              <ContextMenuItem>Aldrig</ContextMenuItem>
            </ContextMenuContent>
          </ContextMenu>
          {createPortal(
            <div id="portalled" className="fixed right-6 bottom-6 w-48 border bg-card p-2">
              Dialog i portal
            </div>,
            document.body,
          )}
        </main>
      </ContextMenuTrigger>
      <ContextMenuContent ariaLabel="Appmenu">
        <ContextMenuItem onSelect={() => note('app-copy')}>Kopiér</ContextMenuItem>
        <ContextMenuItem onSelect={() => note('app-paste')}>Indsæt</ContextMenuItem>
        <ContextMenuItem onSelect={() => note('app-settings')}>Indstillinger</ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  )
}
