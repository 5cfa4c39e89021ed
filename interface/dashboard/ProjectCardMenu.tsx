import { useEffect, useRef } from 'react'
import { Archive, Copy, Download, Ellipsis, Folder as FolderIcon, Pencil, Trash2 } from 'lucide-react'
import type { Arrival } from '../kit/approach'
import { Button } from '../kit/button'
import { ProjectColorSelector } from '../kit/color-selector'
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from '../kit/dropdown-menu'
import type { Folder, Project } from '../model/schema'
import { duplicateAndNotify, moveToFolder, setArchived, setColorKey } from './dashboard-actions'

/** The shell's callbacks for one card; the dashboard keeps them stable, so unchanged cards never render again. */
export interface CardActions {
  rename(project: Project): void
  remove(project: Project): void
  saveAs(project: Project): void
}

export interface ProjectCardMenuProps {
  project: Project
  folders: readonly Folder[]
  actions: CardActions
  /** False until the card is approached: the trigger is then a plain button of the same look. */
  armed: boolean
  arrival: Arrival
  onArm: (arrival: Arrival) => void
  /** The id of the card's title, which tells the menu buttons of the cards apart. */
  describedBy: string
}

const opensMenu = new Set(['Enter', ' ', 'ArrowDown'])

export function ProjectCardMenu({ project, folders, actions, armed, arrival, onArm, describedBy }: ProjectCardMenuProps) {
  const trigger = useRef<HTMLButtonElement>(null)
  useEffect(() => {
    if (armed && arrival === 'focus') trigger.current?.focus()
  }, [armed, arrival])
  if (!armed) {
    // A press or key that reaches the plain button opens the real menu as soon as it is there.
    return (
      <Button
        variant="ghost"
        size="icon"
        aria-label="Projektmenu"
        aria-describedby={describedBy}
        aria-haspopup="menu"
        onFocus={() => onArm('focus')}
        onPointerDown={(event) => {
          if (event.button !== 0 || event.ctrlKey) return
          // As the menu's own trigger: keep the press from moving the focus, which, this button gone, left the opened menu for the page.
          event.preventDefault()
          onArm('open')
        }}
        onKeyDown={(event) => {
          if (!opensMenu.has(event.key)) return
          event.preventDefault()
          onArm('open')
        }}
      >
        <Ellipsis />
      </Button>
    )
  }
  return (
    <DropdownMenu defaultOpen={arrival === 'open'}>
      <DropdownMenuTrigger asChild>
        <Button ref={trigger} variant="ghost" size="icon" aria-label="Projektmenu" aria-describedby={describedBy}>
          <Ellipsis />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem onSelect={() => actions.rename(project)}>
          <Pencil />
          Redigér projekt
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => actions.saveAs(project)}>
          <Download />
          Gem som…
        </DropdownMenuItem>
        <DropdownMenuSub>
          <DropdownMenuSubTrigger>
            <FolderIcon />
            Flyt til mappe
          </DropdownMenuSubTrigger>
          <DropdownMenuSubContent>
            <DropdownMenuItem onSelect={() => moveToFolder(project.id, null)}>Uden mappe</DropdownMenuItem>
            {folders.map((folder) => (
              <DropdownMenuItem key={folder.id} onSelect={() => moveToFolder(project.id, folder.id)}>
                {folder.name}
              </DropdownMenuItem>
            ))}
          </DropdownMenuSubContent>
        </DropdownMenuSub>
        <DropdownMenuSub>
          <DropdownMenuSubTrigger>Projektfarve</DropdownMenuSubTrigger>
          <DropdownMenuSubContent
            onFocus={(event) => {
              // The menu's keys reach only its entries; the keyboard picks a colour from the chosen swatch on.
              if (event.target === event.currentTarget) event.currentTarget.querySelector<HTMLInputElement>('input:checked')?.focus()
            }}
          >
            <ProjectColorSelector value={project.colorKey} onChange={(key) => setColorKey(project.id, key)} />
          </DropdownMenuSubContent>
        </DropdownMenuSub>
        <DropdownMenuItem onSelect={() => duplicateAndNotify(project)}>
          <Copy />
          Duplikér
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => setArchived(project.id, !project.archived)}>
          <Archive />
          {project.archived ? 'Genåbn' : 'Arkivér'}
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem className="text-destructive" onSelect={() => actions.remove(project)}>
          <Trash2 />
          Slet projekt
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  )
}
