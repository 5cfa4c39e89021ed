import { useState } from 'react'
import { FileTextIcon, FolderIcon, MoreHorizontalIcon, SettingsIcon, Trash2Icon } from 'lucide-react'
import { createDefaultWorkspace } from '../../../interface/model/factories'
import { appStore } from '../../../interface/state/store'
import { seedStore } from '../../../interface/state/testing/seed'
import { Button } from '../../../interface/kit/button'
import {
  CommandDialog,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
  CommandSeparator,
} from '../../../interface/kit/command'
import { DialogShell } from '../../../interface/kit/dialog'
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from '../../../interface/kit/dropdown-menu'
import { Input } from '../../../interface/kit/input'
import { Field } from '../../../interface/kit/label'
import { Popover, PopoverContent, PopoverTrigger } from '../../../interface/kit/popover'
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '../../../interface/kit/sheet'
import { TooltipProvider, WithTooltip } from '../../../interface/kit/tooltip'

// The shell keeps the animations setting in the store; the harness itself only sets the root class.
if (new URLSearchParams(location.search).get('motion') === 'off') {
  const workspace = createDefaultWorkspace()
  seedStore(appStore, { workspace: { ...workspace, settings: { ...workspace.settings, animations: false } } })
}

const params = new URLSearchParams(location.search)

// Overlays under the shell's tooltip delay; `?open=<name>` opens one at load for screenshots.
export default function KitOverlays() {
  const initiallyOpen = params.get('open')
  const [dialogOpen, setDialogOpen] = useState(initiallyOpen === 'dialog')
  const [keepOpen, setKeepOpen] = useState(false)
  const [closeCalls, setCloseCalls] = useState(0)
  const [longOpen, setLongOpen] = useState(initiallyOpen === 'long')
  const [bareOpen, setBareOpen] = useState(false)
  const [sheetOpen, setSheetOpen] = useState(initiallyOpen === 'sheet')
  const [paletteOpen, setPaletteOpen] = useState(initiallyOpen === 'palette')
  const [chosen, setChosen] = useState('')
  const [grid, setGrid] = useState(true)

  return (
    <TooltipProvider delayDuration={350}>
      <main className="flex flex-col gap-4 p-6">
        <div className="flex flex-wrap items-center gap-2">
          <Button id="open-dialog" onClick={() => setDialogOpen(true)}>
            Nyt projekt
          </Button>
          <Button id="open-long" variant="outline" onClick={() => setLongOpen(true)}>
            Lang dialog
          </Button>
          <Button id="open-bare" variant="outline" onClick={() => setBareOpen(true)}>
            Uden beskrivelse
          </Button>
          <Button id="open-sheet" variant="outline" onClick={() => setSheetOpen(true)}>
            Opgave
          </Button>
          <Button id="open-palette" variant="outline" onClick={() => setPaletteOpen(true)}>
            Søg
          </Button>
          <label className="flex items-center gap-1 text-[11px]">
            <input id="keep-open" type="checkbox" checked={keepOpen} onChange={(e) => setKeepOpen(e.target.checked)} />
            hold åben
          </label>
          <output id="close-calls">{closeCalls}</output>
          <output id="chosen">{chosen}</output>
        </div>

        <div className="flex items-center gap-2">
          <WithTooltip label="Tilpas visning">
            <Button id="tooltip-trigger" variant="ghost" size="icon" aria-label="Tilpas">
              <SettingsIcon />
            </Button>
          </WithTooltip>

          <Popover>
            <PopoverTrigger asChild>
              <Button id="popover-trigger" variant="outline">
                Filtre
              </Button>
            </PopoverTrigger>
            <PopoverContent id="popover-panel">
              <p className="p-2 text-[12px]">Vis kun opgaver med deadline i denne uge.</p>
            </PopoverContent>
          </Popover>

          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button id="menu-trigger" variant="outline" size="icon" aria-label="Projektmenu">
                <MoreHorizontalIcon />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent id="menu-panel" align="start">
              <DropdownMenuItem onSelect={() => setChosen('rename')}>
                <FileTextIcon />
                Omdøb
                <kbd>F2</kbd>
              </DropdownMenuItem>
              <DropdownMenuCheckboxItem checked={grid} onCheckedChange={setGrid}>
                Vis gitter
              </DropdownMenuCheckboxItem>
              <DropdownMenuSub>
                <DropdownMenuSubTrigger>
                  <FolderIcon />
                  Flyt til mappe
                </DropdownMenuSubTrigger>
                <DropdownMenuSubContent>
                  <DropdownMenuItem onSelect={() => setChosen('skole')}>Skole</DropdownMenuItem>
                  <DropdownMenuItem onSelect={() => setChosen('arbejde')}>Arbejde</DropdownMenuItem>
                </DropdownMenuSubContent>
              </DropdownMenuSub>
              <DropdownMenuSeparator />
              <DropdownMenuItem variant="destructive" onSelect={() => setChosen('delete')}>
                <Trash2Icon />
                Slet projekt
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </div>

        <DialogShell
          open={dialogOpen}
          onClose={() => {
            setCloseCalls((n) => n + 1)
            if (!keepOpen) setDialogOpen(false)
          }}
          title="Et nyt projekt"
          description="Start med en retning. Resten kan ændres undervejs."
        >
          <form className="flex flex-col gap-3" onSubmit={(e) => e.preventDefault()}>
            <Field label="Navn">
              <Input id="dialog-name" defaultValue="Bachelorprojekt" />
            </Field>
            <div className="flex justify-end gap-2">
              <Button type="button" variant="ghost" onClick={() => setDialogOpen(false)}>
                Annullér
              </Button>
              <Button type="submit">Opret projekt</Button>
            </div>
          </form>
        </DialogShell>

        <DialogShell open={longOpen} onClose={() => setLongOpen(false)} title="Genveje" description="Alle tastaturgenveje.">
          <ol id="long-body" className="flex flex-col gap-2">
            {Array.from({ length: 60 }, (_, i) => (
              <li key={i} className="rounded-md border p-2 text-[12px]">
                Genvej {i + 1}
              </li>
            ))}
          </ol>
        </DialogShell>

        <DialogShell open={bareOpen} onClose={() => setBareOpen(false)} title="Slet projekt">
          <p className="text-[12px]">Projektet slettes permanent.</p>
        </DialogShell>

        <Sheet open={sheetOpen} onOpenChange={setSheetOpen}>
          <SheetContent id="sheet-panel">
            <SheetHeader>
              <SheetTitle>Skitse til facade</SheetTitle>
              <SheetDescription>Fase: Design · 3 dage</SheetDescription>
            </SheetHeader>
          </SheetContent>
        </Sheet>

        <CommandDialog open={paletteOpen} onOpenChange={setPaletteOpen} title="Kommandoer" description="Søg efter en kommando">
          <CommandInput placeholder="Søg projekter og handlinger…" />
          <CommandList>
            <CommandEmpty>Ingen resultater</CommandEmpty>
            <CommandGroup heading="Handlinger">
              <CommandItem onSelect={() => setChosen('ny-opgave')}>
                <FileTextIcon />
                Ny opgave
                <kbd>N</kbd>
              </CommandItem>
              <CommandItem onSelect={() => setChosen('ny-fase')}>
                <FolderIcon />
                Ny fase
              </CommandItem>
              <CommandItem onSelect={() => setChosen('indstillinger')}>
                <SettingsIcon />
                Indstillinger
              </CommandItem>
            </CommandGroup>
            <CommandSeparator />
            <CommandGroup heading="Projekter">
              <CommandItem onSelect={() => setChosen('bachelor')}>Bachelorprojekt</CommandItem>
              <CommandItem onSelect={() => setChosen('hus')}>Tilbygning</CommandItem>
            </CommandGroup>
          </CommandList>
        </CommandDialog>
      </main>
    </TooltipProvider>
  )
}
