import { Archive, Copy, Download, Ellipsis, Folder as FolderIcon, Pencil, Trash2 } from 'lucide-react'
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
import type { CardActions } from './ProjectCard'

export function ProjectCardMenu({ project, folders, actions }: { project: Project; folders: readonly Folder[]; actions: CardActions }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="icon" aria-label="Projektmenu">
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
          <DropdownMenuSubContent>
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
