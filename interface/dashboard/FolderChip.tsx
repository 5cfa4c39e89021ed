import { memo, useMemo, useState, type DragEvent } from 'react'
import { Ellipsis, Folder as FolderIcon, Pencil, Trash2 } from 'lucide-react'
import { Button } from '../kit/button'
import { cn } from '../kit/cn'
import { customPropertyClass } from '../kit/custom-properties'
import { focusItem } from '../kit/focus-successor'
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuLabel, ContextMenuSeparator, ContextMenuTrigger } from '../kit/context-menu'
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu'
import type { Folder, Project } from '../model/schema'
import { appStore } from '../state/store'
import { moveToFolder, removeFolder } from './dashboard-actions'
import { ExpandingFolderCard, type FolderPreview } from './ExpandingFolderCard'
import { projectDragType } from './ProjectCard'

export interface FolderChipProps {
  folder: Folder
  /** The folder's projects in stored order, archived ones included. */
  projects: readonly Project[]
  expanded: boolean
  onExpandedChange: (folderId: string, expanded: boolean) => void
  onEdit: (folder: Folder) => void
}

/** Reads the dragged project's id and files it; empty or unknown data changes nothing. */
export function dropProject(event: DragEvent, folderId: string | null): void {
  event.preventDefault()
  const id = event.dataTransfer.getData(projectDragType)
  if (id) moveToFolder(id, folderId)
}

function previewOf(project: Project): FolderPreview {
  const key = project.colorKey
  const colors = key ? customPropertyClass({ '--folder-preview-color': `var(--task-${key})`, '--folder-preview-dark': `var(--task-dark-${key})` }) : undefined
  return {
    id: project.id,
    title: project.name,
    onOpen: () => appStore.getState().openProject(project.id),
    content: (
      <span className={cn('folder-project-preview', colors)}>
        <span className="folder-preview-dot" />
        <strong>{project.name}</strong>
        <span>{project.tasks.length} opgaver</span>
        <i />
        <i />
      </span>
    ),
  }
}

function FolderChipView({ folder, projects, expanded, onExpandedChange, onEdit }: FolderChipProps) {
  const [dropping, setDropping] = useState(false)
  const previews = useMemo(() => projects.map(previewOf), [projects])
  const onDragLeave = (event: DragEvent<HTMLDivElement>) => {
    // Moving onto the chip's own parts is no leaving.
    if (event.relatedTarget instanceof Node && event.currentTarget.contains(event.relatedTarget)) return
    setDropping(false)
  }
  return (
    <ContextMenu>
      <ContextMenuTrigger>
        <div
          className={cn('folder-card folder-chip', dropping && 'folder-drop-active', customPropertyClass({ '--folder-color': folder.color }))}
          tabIndex={-1}
          {...{ [focusItem]: folder.id }}
          data-folder-id={folder.id}
          onDragOver={(event) => {
            event.preventDefault()
            if (!dropping) setDropping(true)
          }}
          onDragLeave={onDragLeave}
          onDrop={(event) => {
            setDropping(false)
            dropProject(event, folder.id)
          }}
        >
          <ExpandingFolderCard
            title={folder.name}
            count={projects.length}
            itemLabel="projekt"
            description={projects.length > 0 ? 'Dit samlede overblik' : 'Træk projekter hertil'}
            actionLabel="Åbn mappe"
            className="flow-project-folder"
            expanded={expanded}
            onExpandedChange={(open) => onExpandedChange(folder.id, open)}
            previews={previews}
          />
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="ghost" size="icon" className="folder-settings" aria-label={`Mappeindstillinger ${folder.name}`}>
                <Ellipsis size={14} />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              <DropdownMenuItem onSelect={() => onEdit(folder)}>Omdøb mappe</DropdownMenuItem>
              <DropdownMenuItem onSelect={() => onEdit(folder)}>Redigér farve</DropdownMenuItem>
              <DropdownMenuItem onSelect={() => removeFolder(folder.id)}>Fjern mappe, behold projekter</DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </div>
      </ContextMenuTrigger>
      <ContextMenuContent ariaLabel={`Mappehandlinger ${folder.name}`} className="flow-folder-context">
        <ContextMenuLabel>{folder.name}</ContextMenuLabel>
        <ContextMenuItem onSelect={() => onExpandedChange(folder.id, true)}>
          <FolderIcon size={15} />
          Åbn mappe
        </ContextMenuItem>
        <ContextMenuItem onSelect={() => onEdit(folder)}>
          <Pencil size={15} />
          Omdøb mappe
        </ContextMenuItem>
        <ContextMenuItem onSelect={() => onEdit(folder)}>Redigér farve</ContextMenuItem>
        <ContextMenuSeparator />
        <ContextMenuItem tone="destructive" textValue="Fjern mappe" onSelect={() => removeFolder(folder.id)}>
          <Trash2 size={15} />
          Fjern mappe, behold projekter
        </ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  )
}

export const FolderChip = memo(FolderChipView)
