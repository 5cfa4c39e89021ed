import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react'
// The shell's own class names need joining only, not the kit's utility merging.
import { clsx as cn } from 'clsx'
import type { BoardActions } from '../board/types'
import type { ProjectTemplate } from '../model/factories'
import type { Task } from '../model/schema'
import type { SidebarDialog } from './Sidebar'
import { isDesktop, platform } from '../state/platform'
import { appStore, type ViewId } from '../state/store'
import { shownProject } from '../state/shown-project'
import { StartupScreen } from './StartupScreen'
import { StoreKitSettings } from './kit-settings'
import type { BoardProps } from './views'
import { applyRootSettings, darkSchemeQuery, scaleFailureText, setWebViewZoom } from './root-settings'
import { useSettingsFields } from './settings-values'
import { initialShellState, type ShellState, type UpdateShell } from './shell-state'
import { delay, startupDelay, waitForFont } from './startup'
import { scheduleImportArrival } from './import-arrival'
import { createSaveClose, listenForClose } from './save-close'
import { createShortcutHandler } from './shortcuts'
import { createBoardLink } from './board-link'
import {
  AppContextMenu,
  CloseConfirm,
  Dashboard,
  ExitFocus,
  IntroScreen,
  MotionConfig,
  ProjectHeader,
  ShellDialogs,
  Sidebar,
  TaskPanel,
  Toast,
  TooltipProvider,
  TopBar,
  ViewArea,
  ViewToolbar,
  exportProjectFile,
  fetchAhead,
} from './parts'
import './shell.css'

export function App() {
  return (
    <StoreKitSettings>
      <Screens />
    </StoreKitSettings>
  )
}

function Screens() {
  // Each field by its own selector: a toast, a selection, a save status or a typed name re-renders none of the shell.
  const settings = useSettingsFields('sidebarCollapsed', 'animations', 'onboarded', 'theme', 'taskPalette', 'uiScale')
  // Which project is open; its edits re-render the project screen below, not the shell around it.
  const projectId = appStore((state) => shownProject(state)?.id)
  const view = appStore((state) => state.view)
  // Only a failed load shows the failure; a failed save-back after loading is the top bar's to show.
  const loadError = appStore((state) => (state.workspace ? '' : state.error))
  const toastShown = appStore((state) => state.toast !== '')
  const collapsed = settings?.sidebarCollapsed ?? false
  const animations = settings?.animations ?? true

  const [ui, setUi] = useState<ShellState>(initialShellState)
  const update: UpdateShell = useCallback((patch) => setUi((state) => ({ ...state, ...patch })), [])

  const readyRequested = useRef(false)
  const [boardLink] = useState(createBoardLink)
  const taskClipboard = useRef<Task[]>([])
  const [saveClose] = useState(() =>
    createSaveClose({
      store: appStore,
      platform,
      setSaveBusy: (saveBusy) => setUi((state) => ({ ...state, saveBusy })),
      askBeforeClosing: () => setUi((state) => ({ ...state, closeConfirmOpen: true })),
    }),
  )
  // Stable, so the memoised sidebar and top bar do not re-render with every edit the shell passes on.
  const openSidebarDialog = useCallback((dialog: SidebarDialog) => update({ [dialog]: true }), [update])
  const saveNow = useCallback(() => void saveClose.saveNow(), [saveClose])
  // Once nothing can be stored, the close question is where the loss is explained, with the way to keep the work.
  const explainLost = useCallback(() => update({ closeConfirmOpen: true }), [update])
  // When the current start-up wait began, and for which onboarding state.
  const waitStart = useRef<{ at: number; onboarded: boolean } | null>(null)

  useEffect(
    () =>
      appStore.subscribe((state, previous) => {
        if (state.workspace && !previous.workspace) {
          waitStart.current = { at: performance.now(), onboarded: state.workspace.settings.onboarded }
        }
      }),
    [],
  )

  useEffect(() => {
    if (readyRequested.current) return
    readyRequested.current = true
    void appStore.getState().ready()
  }, [])

  useEffect(() => listenForClose(platform, saveClose.onCloseRequest), [saveClose])
  useEffect(() => platform.onEndRequested(saveClose.onEndRequest), [saveClose])

  useEffect(() => {
    const handleShortcut = createShortcutHandler({
      store: appStore,
      saveNow: saveClose.saveNow,
      togglePalette: () => setUi((state) => ({ ...state, paletteOpen: !state.paletteOpen })),
      leaveFocus: () => setUi((state) => ({ ...state, focusMode: false, presentationMode: false })),
      openShortcuts: () => setUi((state) => ({ ...state, shortcutsOpen: true })),
      boardActions: () => boardLink.current,
      clipboard: taskClipboard,
    })
    window.addEventListener('keydown', handleShortcut)
    return () => window.removeEventListener('keydown', handleShortcut)
  }, [saveClose, boardLink])

  const hasWorkspace = settings !== undefined
  const onboarded = settings?.onboarded ?? false
  const startupDone = ui.startupDone

  useEffect(() => {
    if (!hasWorkspace || startupDone) return
    const now = performance.now()
    const start = waitStart.current
    // A change of the onboarding state starts the wait again from now.
    const from = start && start.onboarded === onboarded ? start.at : now
    waitStart.current = { at: from, onboarded }
    let live = true
    // The shell's code is fetched meanwhile, so the screen after start-up shows whole at once.
    const code = fetchAhead().catch(() => undefined)
    Promise.all([delay(startupDelay(onboarded) - (now - from)), waitForFont(document.fonts), code]).then(() => {
      if (live) update({ startupDone: true })
    })
    return () => {
      live = false
    }
  }, [hasWorkspace, onboarded, startupDone, update])

  const theme = settings?.theme
  const palette = settings?.taskPalette
  useEffect(() => {
    if (!hasWorkspace || !theme || !palette) return
    const root = document.documentElement
    const query = window.matchMedia(darkSchemeQuery)
    const apply = () => applyRootSettings(root, { theme, taskPalette: palette, animations }, query.matches)
    apply()
    query.addEventListener('change', apply)
    return () => query.removeEventListener('change', apply)
  }, [hasWorkspace, theme, palette, animations])

  const scale = settings?.uiScale ?? 1
  useLayoutEffect(() => {
    const root = document.documentElement
    if (!isDesktop) {
      root.style.setProperty('--ui-scale', String(scale))
      return
    }
    root.style.setProperty('--ui-scale', '1')
    setWebViewZoom(scale).catch((error: unknown) => appStore.getState().notify(scaleFailureText(error), true))
  }, [scale])

  const cancelArrival = useRef<() => void>(() => {})
  useEffect(() => () => cancelArrival.current(), [])
  const onImported = useCallback(
    (id: string) => {
      update({ importOpen: false })
      cancelArrival.current()
      cancelArrival.current = scheduleImportArrival(id, appStore.getState().workspace?.settings.animations !== false, {
        open: (projectId) => appStore.getState().openProject(projectId),
        arrival: (on) => update({ importArrival: on }),
      })
    },
    [update],
  )

  const openNewProject = useCallback((template: ProjectTemplate = 'empty') => update({ projectDialog: { template } }), [update])
  const openImport = useCallback(() => update({ importOpen: true }), [update])
  const onActions = useCallback((actions: BoardActions | null) => boardLink.handOver(actions), [boardLink])
  const onPhase = useCallback((id?: string) => update({ phaseDialog: { id } }), [update])
  const onMilestone = useCallback(() => update({ milestonesOpen: true }), [update])

  const focused = ui.focusMode || ui.presentationMode
  const exitFocus = useCallback(() => update({ focusMode: false, presentationMode: false }), [update])
  const board = useMemo<BoardProps>(
    () => ({ focus: focused, chain: ui.chainMode, onPhase, onMilestone, onActions }),
    [focused, ui.chainMode, onPhase, onMilestone, onActions],
  )

  // Every screen answers a close request: the question and the toast of its failures show outside the shell too.
  const closeConfirm = ui.closeConfirmOpen && (
    <CloseConfirm
      saveBusy={ui.saveBusy}
      saveInFlight={() => saveClose.saveInFlight}
      onClose={() => update({ closeConfirmOpen: false })}
      onSaveAndClose={() => void saveClose.saveAndClose()}
      onCloseWithoutSaving={() => void saveClose.closeWithoutSaving()}
    />
  )

  if (!settings || !startupDone) {
    return (
      <>
        <StartupScreen error={loadError} onRetry={() => void appStore.getState().ready()} />
        {toastShown && <Toast />}
        {closeConfirm}
      </>
    )
  }

  if (!settings.onboarded) {
    return (
      <MotionConfig reducedMotion="user">
        <IntroScreen onEnter={() => update({ introEntered: true })} />
        <Toast />
        {closeConfirm}
      </MotionConfig>
    )
  }

  return (
    <MotionConfig reducedMotion="user" transition={{ duration: animations ? 0.18 : 0 }}>
      <TooltipProvider delayDuration={350}>
        <AppContextMenu onSettings={() => update({ settingsOpen: true })}>
          <div
            className={cn(
              'app-shell',
              ui.introEntered && 'onboard-enter',
              collapsed && 'sidebar-collapsed',
              focused && 'focus-mode',
            )}
          >
            {!focused && <Sidebar collapsed={collapsed} onOpen={openSidebarDialog} />}
            <main className={cn('main-area', ui.importArrival && 'import-arrival')}>
              {!focused && <TopBar saveBusy={ui.saveBusy} onSave={saveNow} onSavingLost={explainLost} />}
              {projectId ? (
                <ProjectScreen
                  view={view}
                  focused={focused}
                  chainMode={ui.chainMode}
                  animations={animations}
                  board={board}
                  update={update}
                  onMilestone={onMilestone}
                  onImport={openImport}
                  onSavingLost={explainLost}
                />
              ) : (
                <Dashboard
                  onCreate={openNewProject}
                  onImport={openImport}
                  onRename={(renamed) => update({ projectDialog: { project: renamed } })}
                  onDelete={(doomed) => update({ projectToDelete: doomed })}
                  exportProjectFile={exportProjectFile}
                />
              )}
            </main>
            {focused && <ExitFocus onExit={exitFocus} />}
          </div>
          <ShellDialogs ui={ui} update={update} boardLink={boardLink} onImported={onImported} />
          {closeConfirm}
          {/* Outside the shell, whose entry animation leaves a transform that would trap the toast under dialog backdrops. */}
          <Toast />
        </AppContextMenu>
      </TooltipProvider>
    </MotionConfig>
  )
}

interface ProjectScreenProps {
  view: ViewId
  focused: boolean
  chainMode: boolean
  animations: boolean
  board: BoardProps
  update: UpdateShell
  onMilestone: () => void
  onImport: () => void
  onSavingLost: () => void
}

/** The open project's header, toolbar, view and task panel: the one part of the shell that an edit of the project re-renders. */
const ProjectScreen = memo(function ProjectScreen(props: ProjectScreenProps) {
  const { view, focused, chainMode, animations, board, update, onMilestone, onImport, onSavingLost } = props
  // What the views draw: unchanged by typing in the task panel's own fields.
  const project = appStore(shownProject)
  // Stable, so the memoised header and toolbar skip the edits that change nothing they show.
  const onEdit = useCallback(() => {
    const current = appStore.getState().currentProject()
    if (current) update({ projectDialog: { project: current } })
  }, [update])
  const onExport = useCallback(() => update({ exportOpen: true }), [update])
  const onChain = useCallback((on: boolean) => update({ chainMode: on }), [update])
  const onNewPhase = useCallback(() => update({ phaseDialog: {} }), [update])
  const onFocus = useCallback(() => update({ focusMode: true }), [update])
  const onPresentation = useCallback(() => update({ presentationMode: true }), [update])
  if (!project) return null
  return (
    <>
      {!focused && (
        <>
          <ProjectHeader
            projectId={project.id}
            name={project.name}
            description={project.description}
            phases={project.phases}
            onEdit={onEdit}
            onMilestones={onMilestone}
            onImport={onImport}
            onExport={onExport}
          />
          <ViewToolbar
            board={project.board}
            phases={project.phases}
            view={view}
            chainMode={chainMode}
            onChain={onChain}
            onNewPhase={onNewPhase}
            onMilestones={onMilestone}
            onFocus={onFocus}
            onPresentation={onPresentation}
          />
        </>
      )}
      <ViewArea projectId={project.id} view={view} animations={animations} board={board} />
      <TaskPanel key={project.id} project={project} onSavingLost={onSavingLost} />
    </>
  )
})
