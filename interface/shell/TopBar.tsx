import { memo, type MouseEvent } from 'react'
import { Check, CircleAlert, LoaderCircle, Moon, Save, Sun } from 'lucide-react'
import { useShallow } from 'zustand/react/shallow'
import { Breadcrumb, BreadcrumbItem, BreadcrumbLink, BreadcrumbList, BreadcrumbSeparator } from '../kit/breadcrumb'
import { Button } from '../kit/button'
import { useResolvedTheme } from '../kit/resolved-theme'
import { WithTooltip } from '../kit/tooltip'
import { appStore, saveFailedLabel, savingLostLabel } from '../state/store'
import { taskPanelOpen } from '../views/task-panel-rules'
import { useShownStatus } from './shown-save-status'
import { flipTheme } from './shell-actions'
import { showDashboard } from './Sidebar'

export interface TopBarProps {
  saveBusy: boolean
  onSave: () => void
  /** Explains that nothing can be stored any more and how to keep the work. */
  onSavingLost: () => void
}

const follow = (action: () => void) => (event: MouseEvent) => {
  event.preventDefault()
  action()
}

function SaveStatus({ onSavingLost }: { onSavingLost: () => void }) {
  const { status, needsSave, error, lost, covered } = appStore(
    useShallow((state) => ({
      status: state.saveStatus,
      needsSave: state.needsSave,
      error: state.error,
      lost: state.storageLost,
      covered: taskPanelOpen(state),
    })),
  )
  const saveStatus = useShownStatus(status)
  return (
    <div className={`save-status ${saveStatus}`} data-covered={covered || undefined}>
      <span />
      {saveStatus === 'saved' && (
        <>
          <Check size={12} />
          {needsSave ? 'Ikke gemt' : 'Gemt lokalt'}
        </>
      )}
      {saveStatus === 'saving' && (
        <>
          <LoaderCircle size={12} className="spin" />
          Gemmer…
        </>
      )}
      {saveStatus === 'error' && (
        <>
          <CircleAlert size={12} />
          {/* The title says why, before any retry has failed; once nothing can be stored, a press explains instead of retrying. */}
          <button type="button" title={error} onClick={lost ? onSavingLost : () => void appStore.getState().retrySave()}>
            {lost ? savingLostLabel : saveFailedLabel}
          </button>
        </>
      )}
    </div>
  )
}

// Its props are flags and stable handles, so an edit of the project re-renders only what reads it here.
export const TopBar = memo(function TopBar({ saveBusy, onSave, onSavingLost }: TopBarProps) {
  const project = appStore(useShallow((state) => {
    const open = state.currentProject()
    return open ? { id: open.id, name: open.name } : null
  }))
  const needsSave = appStore((state) => state.needsSave)
  const dark = useResolvedTheme() === 'dark'

  return (
    <header className="topbar">
      <Breadcrumb className="breadcrumb" aria-label="Din placering">
        <BreadcrumbList>
          <BreadcrumbItem key="workspace">
            <BreadcrumbLink href="#arbejdsrum" onClick={follow(showDashboard)}>
              Arbejdsrum
            </BreadcrumbLink>
          </BreadcrumbItem>
          <BreadcrumbSeparator key="separator" />
          <BreadcrumbItem key={project?.id ?? 'projects'}>
            {project ? (
              <BreadcrumbLink href={`#projekt-${project.id}`} aria-current="page" onClick={follow(() => appStore.getState().setView('board'))}>
                {project.name}
              </BreadcrumbLink>
            ) : (
              <BreadcrumbLink href="#projekter" aria-current="page" onClick={follow(showDashboard)}>
                Projekter
              </BreadcrumbLink>
            )}
          </BreadcrumbItem>
        </BreadcrumbList>
      </Breadcrumb>
      <SaveStatus onSavingLost={onSavingLost} />
      <WithTooltip label="Gem · Ctrl+S">
        <Button variant={needsSave ? 'default' : 'ghost'} disabled={saveBusy} onClick={onSave}>
          {saveBusy ? <LoaderCircle size={14} className="spin" /> : <Save size={14} />} Gem
        </Button>
      </WithTooltip>
      <WithTooltip label="Skift tema">
        <Button variant="ghost" size="icon" aria-label="Skift tema" onClick={() => flipTheme()}>
          {dark ? <Sun size={15} /> : <Moon size={15} />}
        </Button>
      </WithTooltip>
    </header>
  )
})
