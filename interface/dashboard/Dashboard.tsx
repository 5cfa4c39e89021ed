import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react'
import { LayoutGroup, motion } from 'motion/react'
import { ArrowUpRight, FolderPlus, Plus, ShieldCheck } from 'lucide-react'
import { Button } from '../kit/button'
import { useFocusSuccessor } from '../kit/focus-successor'
import { useMotionOff } from '../kit/motion'
import { PullToRefresh } from '../kit/pull-to-refresh'
import { Tabs, TabsList, TabsTrigger } from '../kit/tabs'
import { FlipWords } from '../kit/text-effects'
import { defaultFolderColor, nextFreeColor } from '../model/colors'
import type { ProjectTemplate } from '../model/factories'
import type { Folder, Project } from '../model/schema'
import { appStore } from '../state/store'
import { createFolder, refreshProjects, renameFolder, saveProjectAs, type ExportProjectFile } from './dashboard-actions'
import {
  dashboardFlipWords,
  dashboardTabs,
  templateCards,
  visibleProjects,
  type DashboardTab,
  type FolderFilter,
} from './dashboard-rules'
import { dropProject, FolderChip } from './FolderChip'
import { FolderDialog } from './FolderDialogs'
import { ProjectCard } from './ProjectCard'
import type { CardActions } from './ProjectCardMenu'
import './dashboard.css'

export interface DashboardProps {
  onCreate: (template?: ProjectTemplate) => void
  onImport: () => void
  onRename: (project: Project) => void
  onDelete: (project: Project) => void
  exportProjectFile: ExportProjectFile
}

const noProjects: Project[] = []
const noFolders: Folder[] = []
const pillSpring = { type: 'spring', stiffness: 245, damping: 36, mass: 1.2 } as const
const still = { duration: 0 } as const
// Where the focus goes when the last card or folder has gone.
const newProjectCard = () => document.querySelector<HTMLElement>('.project-grid .new-project-card')
const newFolderButton = () => document.querySelector<HTMLElement>('.folder-toolbar .new-folder')

// Apart from the search, so a keystroke never makes the gliding pill measure the page.
const DashboardTabs = memo(function DashboardTabs({ tab, onTab }: { tab: DashboardTab; onTab: (tab: DashboardTab) => void }) {
  const off = useMotionOff()
  return (
    <Tabs value={tab} onValueChange={(value) => onTab(value as DashboardTab)}>
      <TabsList className="dashboard-motion-tabs" aria-label="Vis projekter">
        <LayoutGroup id="dashboard-tabs">
          {dashboardTabs.map((entry) => (
            // The tabs filter the one project grid below; there is no panel per tab to point at.
            <TabsTrigger key={entry.value} value={entry.value} aria-controls={undefined}>
              {tab === entry.value && (
                <motion.span layoutId="dashboard-active-tab" className="dashboard-tab-pill" transition={off ? still : pillSpring} />
              )}
              <span>{entry.label}</span>
            </TabsTrigger>
          ))}
        </LayoutGroup>
      </TabsList>
    </Tabs>
  )
})

// On its own, so a name typed in the settings re-renders the heading alone, not every card beneath the dialog. It
// follows the name a moment after the saves have settled, before the top bar's status does: WebKit lays out the heading
// and the status changing in one frame as one whole-page layout and repaints the dashboard (and re-blurs the dialog's
// backdrop) per key. The change waits for the next frame, then for the task after it; a timer stands in where WebKit
// serves no frame (it left some asked for while the settings dialog is open unserved until something else drew).
function Greeting() {
  const stored = appStore((state) => state.workspace?.settings.userName ?? '')
  const saving = appStore((state) => state.saveStatus === 'saving')
  const [userName, setUserName] = useState(stored)
  useEffect(() => {
    if (saving || userName === stored) return
    const follow = () => setUserName(stored)
    let timer = 0
    const frame = requestAnimationFrame(() => {
      clearTimeout(timer)
      timer = window.setTimeout(follow)
    })
    timer = window.setTimeout(follow, 500)
    return () => {
      cancelAnimationFrame(frame)
      clearTimeout(timer)
    }
  }, [stored, saving, userName])
  return (
    <h1>
      {userName ? `Hej, ${userName}` : 'Plads til den næste idé'}
      <span>.</span>
    </h1>
  )
}

// The heading is a layout boundary as tall as its tallest child: a change of the greeting then lays out and repaints
// the heading alone, not the whole dashboard beneath it.
function useHeadingHeight() {
  const ref = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    const heading = ref.current
    if (!heading) return
    const heights = new Map<Element, number>()
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) heights.set(entry.target, entry.borderBoxSize[0].blockSize)
      heading.style.setProperty('--heading-height', `${Math.max(...heights.values())}px`)
      // Once: a write on every resize would touch the heading's attributes at each letter of the greeting.
      if (heading.dataset.measured === undefined) heading.dataset.measured = ''
    })
    for (const child of heading.children) observer.observe(child)
    return () => observer.disconnect()
  }, [])
  return ref
}

export function Dashboard(props: DashboardProps) {
  const { onCreate, onImport } = props
  const projects = appStore((state) => state.workspace?.projects ?? noProjects)
  const folders = appStore((state) => state.workspace?.folders ?? noFolders)
  const animations = appStore((state) => state.workspace?.settings.animations ?? true)
  const taskPalette = appStore((state) => state.workspace?.settings.taskPalette ?? 'balanced')

  const heading = useHeadingHeight()
  const [tab, setTab] = useState<DashboardTab>('recent')
  const [search, setSearch] = useState('')
  const [folderFilter, setFolderFilter] = useState<FolderFilter>(null)
  const [expandedFolderId, setExpandedFolderId] = useState<string | null>(null)
  const [newFolderOpen, setNewFolderOpen] = useState(false)
  const [folderName, setFolderName] = useState('')
  const [folderColor, setFolderColor] = useState(defaultFolderColor)
  const [editingFolderId, setEditingFolderId] = useState<string | null>(null)

  const onFolderExpanded = useCallback((id: string, open: boolean) => setExpandedFolderId(open ? id : null), [])
  const onEditFolder = useCallback((folder: Folder) => {
    setFolderName(folder.name)
    setFolderColor(folder.color)
    setEditingFolderId(folder.id)
  }, [])
  const members = useMemo(() => {
    const byFolder = new Map<string, Project[]>(folders.map((folder) => [folder.id, []]))
    for (const project of projects) if (project.folderId) byFolder.get(project.folderId)?.push(project)
    return byFolder
  }, [projects, folders])

  // The cards get one stable set of callbacks that always reach the shell's latest props.
  const latest = useRef(props)
  latest.current = props
  const actions = useMemo<CardActions>(
    () => ({
      rename: (project) => latest.current.onRename(project),
      remove: (project) => latest.current.onDelete(project),
      saveAs: (project) => void saveProjectAs(project, latest.current.exportProjectFile),
    }),
    [],
  )

  const visible = useMemo(
    () => (tab === 'templates' ? noProjects : visibleProjects(projects, folders, tab, search, folderFilter)),
    [projects, folders, tab, search, folderFilter],
  )
  // A card or folder that leaves while it has the focus (deleted, archived, reopened, unstarred) hands it on.
  const cardKeys = useMemo(() => visible.map((project) => project.id), [visible])
  useFocusSuccessor(cardKeys, newProjectCard)
  const folderKeys = useMemo(() => folders.map((folder) => folder.id), [folders])
  useFocusSuccessor(folderKeys, newFolderButton)

  return (
    <PullToRefresh
      className="dashboard-refresh"
      contentClassName="dashboard view-enter"
      ariaLabel="Projektoversigt"
      pullingLabel="Swipe ned for at opdatere"
      releaseLabel="Slip for at opdatere"
      refreshingLabel="Opdaterer projekter…"
      onRefresh={refreshProjects}
    >
      <div className="dashboard-heading" ref={heading}>
        <div>
          <Greeting />
          <p className="dashboard-flip-line">
            <span className="sr-only">Start dit næste projekt.</span>
            <span aria-hidden="true">
              Start dit næste{' '}
              <span className="dashboard-flip-slot">
                {/* An open folder's backdrop hides the word; changing it there only costs frames. */}
                <FlipWords
                  words={dashboardFlipWords}
                  duration={3200}
                  enabled={animations}
                  paused={expandedFolderId !== null}
                  className="dashboard-flip-word"
                />
              </span>
            </span>
          </p>
        </div>
        <Button className="create-project" onClick={() => onCreate()}>
          <Plus />
          Nyt projekt
        </Button>
      </div>

      <div className="dashboard-nav">
        <DashboardTabs tab={tab} onTab={setTab} />
        <label className="dashboard-search">
          <input
            type="text"
            aria-label="Søg projekter"
            placeholder="Søg i projekter…"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
        <Button variant="outline" onClick={onImport}>
          Importér projekt
        </Button>
      </div>

      {tab !== 'templates' && (
        <div className="folder-toolbar">
          <button
            type="button"
            className={folderFilter === null ? 'active' : undefined}
            aria-pressed={folderFilter === null}
            onClick={() => setFolderFilter(null)}
          >
            Alle projekter
          </button>
          <button
            type="button"
            className={folderFilter === '' ? 'active' : undefined}
            aria-pressed={folderFilter === ''}
            onClick={() => setFolderFilter('')}
            onDragOver={(event) => event.preventDefault()}
            onDrop={(event) => dropProject(event, null)}
          >
            Uden mappe
          </button>
          <Button
            variant="outline"
            className="new-folder"
            onClick={() => {
              setFolderColor(nextFreeColor(folders, taskPalette))
              setFolderName('')
              setNewFolderOpen(true)
            }}
          >
            <FolderPlus size={14} />
            Ny mappe
          </Button>
        </div>
      )}
      {tab !== 'templates' && folders.length > 0 && (
        <div className="folder-grid" aria-label="Projektmapper">
          {folders.map((folder) => (
            <FolderChip
              key={folder.id}
              folder={folder}
              projects={members.get(folder.id)!}
              expanded={expandedFolderId === folder.id}
              onExpandedChange={onFolderExpanded}
              onEdit={onEditFolder}
            />
          ))}
        </div>
      )}
      {editingFolderId !== null && (
        <FolderDialog
          title="Omdøb mappe"
          submitLabel="Gem mappenavn"
          name={folderName}
          color={folderColor}
          onName={setFolderName}
          onColor={setFolderColor}
          onClose={() => setEditingFolderId(null)}
          onSubmit={(name) => {
            renameFolder(editingFolderId, name, folderColor)
            setEditingFolderId(null)
            setFolderName('')
          }}
        />
      )}
      {newFolderOpen && (
        <FolderDialog
          title="Ny mappe"
          submitLabel="Opret mappe"
          name={folderName}
          color={folderColor}
          onName={setFolderName}
          onColor={setFolderColor}
          onClose={() => setNewFolderOpen(false)}
          onSubmit={(name) => {
            createFolder(name, folderColor)
            setFolderFilter(null)
            setFolderName('')
            setNewFolderOpen(false)
          }}
        />
      )}

      <div className="project-grid">
        {tab === 'templates' ? (
          templateCards.map((card, index) => (
            <button key={card.template} type="button" className="template-card" onClick={() => onCreate(card.template)}>
              <div className={`template-visual visual-${index}`}>
                <span />
                <span />
                <span />
              </div>
              <h2>{card.title}</h2>
              <p>{card.text}</p>
              <span>
                Brug skabelon <ArrowUpRight size={14} />
              </span>
            </button>
          ))
        ) : (
          <>
            {visible.map((project) => (
              <ProjectCard key={project.id} project={project} folders={folders} actions={actions} />
            ))}
            <button type="button" className="new-project-card" onClick={() => onCreate()}>
              <span>
                <Plus size={22} />
              </span>
              <b>Et nyt projekt</b>
              <small>Giv din næste idé et hjem</small>
            </button>
          </>
        )}
      </div>

      <footer className="dashboard-bottom">
        <ShieldCheck size={16} />
        <span>Kun på din computer. Altid dit.</span>
        <small>Vestrand 1.2</small>
      </footer>
    </PullToRefresh>
  )
}
