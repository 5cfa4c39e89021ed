import { memo } from 'react'
import { Flag, Focus, GitBranch, Plus, Presentation, SlidersHorizontal } from 'lucide-react'
import { Button } from '../kit/button'
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../kit/dropdown-menu'
import { OptionSelect } from '../kit/select'
import { ViewTabs } from '../kit/view-tabs'
import type { BoardSettings, Project } from '../model/schema'
import { appStore, type ViewId } from '../state/store'
import { FilterMenu } from '../views/FilterMenu'
import { viewTabs } from './view-table'

type BoardResolution = BoardSettings['resolution']
type BoardSwitch = 'grid' | 'snap' | 'weekends' | 'weekNumbers' | 'hideCompleted' | 'minimap' | 'stackCards'

const resolutionOptions = [
  ['day', 'Dag'],
  ['week', 'Uge'],
  ['month', 'Måned'],
] as const

export const boardSwitches: readonly (readonly [BoardSwitch, string])[] = [
  ['grid', 'Vis gitter'],
  ['snap', 'Snap højden til gitter'],
  ['weekends', 'Vis weekender'],
  ['weekNumbers', 'Vis ugenumre'],
  ['hideCompleted', 'Skjul afsluttede'],
  ['minimap', 'Vis minimap'],
  ['stackCards', 'Stabl kort på samme dag'],
]

export interface ViewToolbarProps extends Pick<Project, 'board' | 'phases'> {
  view: ViewId
  chainMode: boolean
  onChain: (on: boolean) => void
  onNewPhase: () => void
  onMilestones: () => void
  onFocus: () => void
  onPresentation: () => void
}

const tabs = viewTabs(14)
const switchView = (next: ViewId) => appStore.getState().setView(next)

// The tabs measure their indicator's layout whenever they render: an edit of the project re-renders them not at all.
export const ToolbarTabs = memo(function ToolbarTabs({ view }: { view: ViewId }) {
  return <ViewTabs tabs={tabs} value={view} onChange={switchView} />
})

/**
 * Memoised with stable handles from the shell: it renders again only when the board's settings, the phases, the view
 * or the chain mode change, not on every edit of a task.
 */
export const ViewToolbar = memo(function ViewToolbar({ board, phases, view, chainMode, onChain, onNewPhase, onMilestones, onFocus, onPresentation }: ViewToolbarProps) {
  return (
    <div className="view-toolbar">
      <ToolbarTabs view={view} />
      <div className="toolbar-tools">
        <FilterMenu board={board} phases={phases} />
        {view === 'board' && (
          <>
            <OptionSelect
              className="resolution-select"
              label="Tidsopløsning"
              value={board.resolution}
              options={resolutionOptions}
              onChange={(next) => {
                if (next !== board.resolution) appStore.getState().setResolution(next as BoardResolution)
              }}
            />
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button variant="ghost" size="icon" aria-label="Boardindstillinger">
                  <SlidersHorizontal />
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent align="end">
                {boardSwitches.map(([key, label]) => (
                  <DropdownMenuCheckboxItem
                    key={key}
                    checked={board[key] === true}
                    onCheckedChange={(checked) => appStore.getState().setBoard({ [key]: checked === true })}
                  >
                    {label}
                  </DropdownMenuCheckboxItem>
                ))}
                <DropdownMenuSeparator />
                <DropdownMenuItem onSelect={onNewPhase}>
                  <Plus />
                  Ny fase
                </DropdownMenuItem>
                <DropdownMenuItem onSelect={onMilestones}>
                  <Flag />
                  Milepæle
                </DropdownMenuItem>
                <DropdownMenuCheckboxItem checked={chainMode} onCheckedChange={(checked) => onChain(checked === true)}>
                  <GitBranch />
                  Vis valgt forbindelseskæde
                </DropdownMenuCheckboxItem>
                <DropdownMenuItem onSelect={onFocus}>
                  <Focus />
                  Fokustilstand
                </DropdownMenuItem>
                <DropdownMenuItem onSelect={onPresentation}>
                  <Presentation />
                  Præsentation
                </DropdownMenuItem>
              </DropdownMenuContent>
            </DropdownMenu>
          </>
        )}
      </div>
    </div>
  )
})
