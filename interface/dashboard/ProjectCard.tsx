import { memo, useId, type DragEvent } from 'react'
import { ArrowDown, ArrowUpRight, Circle, Copy, Diamond, Download, Pencil, Plus, Star } from 'lucide-react'
import { useApproach, useArmed } from '../kit/approach'
import { Button } from '../kit/button'
import { cn } from '../kit/cn'
import { customPropertyClass } from '../kit/custom-properties'
import { focusItem } from '../kit/focus-successor'
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuTrigger } from '../kit/context-menu'
import { Progress } from '../kit/progress'
import { formatShortDate, today } from '../model/dates'
import { progressPercent } from '../model/rules'
import type { Folder, Project } from '../model/schema'
import { appStore } from '../state/store'
import { duplicateAndNotify, setFavorite } from './dashboard-actions'
import { nextMilestone, previewLanes } from './dashboard-rules'
import { ProjectCardMenu, type CardActions } from './ProjectCardMenu'

export const projectDragType = 'vestrand-project'

export interface ProjectCardProps {
  project: Project
  folders: readonly Folder[]
  actions: CardActions
}

// Formatting a date is slow next to everything else a card does, and a few dates serve many cards.
const shortDates = new Map<string, string>()
function shortDate(day: string): string {
  let text = shortDates.get(day)
  if (text === undefined) {
    text = formatShortDate(day, 'da-DK')
    shortDates.set(day, text)
  }
  return text
}

function cardColors(project: Project): string {
  const key = project.colorKey
  return customPropertyClass({
    '--project-tone': project.color,
    '--project-palette': key ? `var(--task-${key})` : project.color,
    '--project-dark-palette': key ? `var(--task-dark-${key})` : project.color,
  })
}

function ProjectCardView({ project, folders, actions }: ProjectCardProps) {
  // The menus are built on the card's first approach, not for every card up front.
  const menus = useApproach()
  // Every card's buttons share their names; the project's name tells a screen reader which card they are on.
  const titleId = useId()
  const { armed, arrival } = useArmed(menus)
  const approach = () => menus.arm()
  const lanes = previewLanes(project)
  const progress = progressPercent(project.tasks)
  const milestone = nextMilestone(project.milestones, today())
  const onDragStart = (event: DragEvent<HTMLDivElement>) => {
    event.dataTransfer.setData(projectDragType, project.id)
    event.dataTransfer.effectAllowed = 'move'
  }

  return (
    <ContextMenu>
      <ContextMenuTrigger>
        <div
          className={cn('project-card', project.colorKey && 'has-project-color', cardColors(project))}
          {...{ [focusItem]: project.id }}
          draggable
          onDragStart={onDragStart}
          onPointerEnter={approach}
          onPointerDown={approach}
          onFocus={approach}
        >
          {/* Named outright: WebKit reads no text of a card that content-visibility has skipped, only its progress bar's name. */}
          <button
            type="button"
            className="project-open"
            aria-label={project.name}
            aria-describedby={`${titleId}-about`}
            onClick={() => appStore.getState().openProject(project.id)}
          >
            <span className="project-preview">
              {lanes.length > 0 ? (
                <div className="preview-lanes">
                  {lanes.map((lane) => (
                    <div key={lane.id}>
                      <span style={{ backgroundColor: lane.color }} />
                      {lane.bars.map((bar) => (
                        <i
                          key={bar.id}
                          className={bar.colorKey}
                          style={{ backgroundColor: bar.color, left: `${bar.left}%`, width: `${bar.width}%` }}
                        />
                      ))}
                    </div>
                  ))}
                </div>
              ) : (
                <div className="preview-lanes">
                  <div className="preview-blank">
                    <Plus size={18} />
                  </div>
                </div>
              )}
              <span className="preview-badge">{project.tasks.length} opgaver</span>
            </span>
            <span className="project-info">
              <span className="project-title" id={titleId}>
                {/* Free text from imported files: only ever a colour property, never the background shorthand. */}
                <span style={{ backgroundColor: project.colorKey ? `var(--task-${project.colorKey})` : project.color }} />
                {project.name}
              </span>
              <p id={`${titleId}-about`}>{project.description || 'Et nyt projekt, fuldt af muligheder.'}</p>
              <span className="project-dates">
                {shortDate(project.start)}
                <ArrowDown size={11} />
                {shortDate(project.end)}
              </span>
              <span className="project-progress">
                <Progress value={progress} aria-label={`Fremdrift ${project.name}`} />
                <b>{progress}%</b>
              </span>
              <span className="project-footer">
                {milestone ? <Diamond size={11} /> : <Circle size={10} />}
                {milestone ? milestone.name : 'Ingen kommende milepæl'}
                <ArrowUpRight size={15} />
              </span>
            </span>
          </button>
          <div className="project-card-menu">
            <Button
              variant="ghost"
              size="icon"
              className={project.favorite ? 'favorite-active' : undefined}
              aria-pressed={project.favorite}
              aria-label={project.favorite ? 'Fjern favorit' : 'Favorit'}
              aria-describedby={titleId}
              onClick={() => setFavorite(project.id, !project.favorite)}
            >
              <Star size={14} fill={project.favorite ? 'currentColor' : 'none'} />
            </Button>
            <ProjectCardMenu
              project={project}
              folders={folders}
              actions={actions}
              armed={armed}
              arrival={arrival}
              onArm={menus.arm}
              describedBy={titleId}
            />
          </div>
        </div>
      </ContextMenuTrigger>
      {armed && (
        <ContextMenuContent className="flow-folder-context">
          <ContextMenuItem onSelect={() => actions.saveAs(project)}>
            <Download size={14} />
            Gem som…
          </ContextMenuItem>
          <ContextMenuItem onSelect={() => actions.rename(project)}>
            <Pencil size={14} />
            Redigér projekt
          </ContextMenuItem>
          <ContextMenuItem onSelect={() => duplicateAndNotify(project)}>
            <Copy size={14} />
            Duplikér
          </ContextMenuItem>
        </ContextMenuContent>
      )}
    </ContextMenu>
  )
}

export const ProjectCard = memo(ProjectCardView)
