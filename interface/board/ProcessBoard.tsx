import { useCallback, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react'
import { flushSync } from 'react-dom'
import {
  Background,
  BackgroundVariant,
  ReactFlow,
  ReactFlowProvider,
  useStore,
  type NodeChange,
  type NodeTypes,
} from '@xyflow/react'
import '@xyflow/react/dist/base.css'
import { Plus } from 'lucide-react'
import { columnWidth, headerHeight } from './header-geometry'
import { Button } from '../kit/button'
import { cn } from '../kit/cn'
import { customPropertyClass } from '../kit/custom-properties'
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuTrigger } from '../kit/context-menu'
import { boardGrid } from '../model/geometry'
import { stackLayout } from '../model/stacks'
import type { Project } from '../model/schema'
import { appStore } from '../state/store'
import { BoardContext, type BoardContextValue } from './board-context'
import { BoardControls } from './BoardControls'
import { DateHeader } from './DateHeader'
import { buildEdges } from './edges'
import { LaneNode } from './LaneNode'
import { BoardMinimap } from './Minimap'
import { NewPhaseMenu, PhaseColumn } from './PhaseColumn'
import { nextSelection, sameIds } from './selection'
import { TaskNode } from './TaskNode'
import { DeadlineLine, TodayLine } from './TimeLines'
import { noPreviews, type BoardActions, type BoardNode, type BoardPreviews, type ProcessBoardProps } from './types'
import { useBoardActions } from './board-actions'
import { useRevealFocus } from './frozen-band'
import { useFocusHome } from './focus-home'
import { EdgeEditor } from './EdgeEditor'
import { useBoardKeys } from './use-board-keys'
import { useBoardPointer } from './use-board-pointer'
import { useCardTabs } from './use-card-tabs'
import { useCardDrag } from './use-card-drag'
import { useToday } from './use-today'
import { useWorkingCopy } from './use-working-copy'
import { useBoardZoom } from './use-zoom'
import { clampZoom, initialViewport, maxZoom, minZoom, nodeExtent, translateExtent, zoomDuration, type PaneSize } from './viewport'
import { canvasSize, chainIds, displayLanes, previewProject, sameBoardContent, sameLanes } from './working-copy'
import './board.css'

// The frozen header's height and the phase column's width, for the frame's style sheets.
const frameSizes = { '--board-header-height': `${headerHeight}px`, '--board-column-width': `${columnWidth}px` }

const nodeTypes: NodeTypes = { task: TaskNode, lane: LaneNode }
const proOptions = { hideAttribution: true }
const panButtons = [0, 1, 2]
// What a screen reader hears on a focused line, in the interface's language and saying what the keys do here.
const ariaTexts = { 'edge.a11yDescription.default': 'Tryk Enter eller mellemrum for at vælge forbindelsen. Delete fjerner den, Escape fravælger den.' }
const controlsFitPadding = 0.2
const controlsSelectedPadding = 0.5

/** The board view of the open project: the canvas library's provider around the board itself. */
export function ProcessBoard(props: ProcessBoardProps) {
  return (
    <ReactFlowProvider>
      <BoardCanvas {...props} />
    </ReactFlowProvider>
  )
}

export function BoardCanvas(props: ProcessBoardProps) {
  const { focus, chain, onPhase, onMilestone } = props
  const filter = appStore((state) => state.filter)
  const query = appStore((state) => state.query)
  const selected = appStore((state) => state.selected)
  const animations = appStore((state) => state.workspace?.settings.animations ?? true)
  const defaultZoom = appStore((state) => state.workspace?.settings.defaultZoom)

  // A saved viewport alone changes nothing the board draws.
  const stable = useRef<Project | null>(null)
  const project = sameBoardContent(stable.current, props.project)
  stable.current = project

  const [previews, setPreviews] = useState<BoardPreviews>(noPreviews)
  const [expandedStacks, setExpandedStacks] = useState<ReadonlySet<string>>(() => new Set())
  const [selectedEdge, setSelectedEdge] = useState<string | null>(null)
  const [panKey, setPanKey] = useState(false)
  const [connecting, setConnecting] = useState(false)
  const [rebuildCount, setRebuildCount] = useState(0)
  const dragFlag = useRef(false)
  const shellRef = useRef<HTMLDivElement | null>(null)
  const canvasRef = useRef<HTMLDivElement | null>(null)

  const [defaultViewport] = useState(() => initialViewport(props.project.board.viewport, defaultZoom))
  // The canvas is mounted once its element has a size, so its first translate extent fits the real pane;
  // an observer reads that size after the browser's own layout instead of forcing one. Observed from a layout effect,
  // it reports in the frame that first lays the board out, so that frame already shows the canvas.
  const [measured, setMeasured] = useState<PaneSize | null>(null)
  useLayoutEffect(() => {
    const element = canvasRef.current
    if (!element) return
    const observer = new ResizeObserver(([entry]) => {
      observer.disconnect()
      const { inlineSize: width, blockSize: height } = entry.contentBoxSize[0]
      // Drawn before the frame that first shows the board is painted.
      flushSync(() => setMeasured({ width, height }))
    })
    observer.observe(element)
    return () => observer.disconnect()
  }, [])
  const started = useStore((state) => state.panZoom !== null)
  const liveZoom = useStore((state) => state.transform[2])
  const storeWidth = useStore((state) => state.width)
  const storeHeight = useStore((state) => state.height)
  const multiSelecting = useStore((state) => state.multiSelectionActive)
  const zoomLevel = started ? liveZoom : clampZoom(defaultViewport.zoom)
  const paneWidth = storeWidth > 0 ? storeWidth : (measured?.width ?? 0)
  const paneHeight = storeWidth > 0 ? storeHeight : (measured?.height ?? 0)

  const preview = useMemo(() => previewProject(project, previews), [project, previews])
  const grid = useMemo(() => boardGrid(preview), [preview])
  const layouts = useMemo(() => stackLayout(preview, expandedStacks), [preview, expandedStacks])
  const shownLanes = useMemo(() => displayLanes(preview, expandedStacks, zoomLevel, paneHeight), [preview, expandedStacks, zoomLevel, paneHeight])
  // Equal lanes keep their identity (the pane's first measurement mostly changes nothing), so nothing drawn from them renders again.
  const lastLanes = useRef(shownLanes)
  const lanes = sameLanes(lastLanes.current, shownLanes) ? lastLanes.current : shownLanes
  lastLanes.current = lanes
  const canvas = useMemo(() => canvasSize(preview, lanes, grid), [preview, lanes, grid])
  // Kept while their numbers stay: a new extent is a write to the canvas library's store, which every card's part then reads.
  const panExtent = useMemo(
    () => translateExtent({ width: canvas.width, height: canvas.height }, { width: paneWidth, height: paneHeight }, zoomLevel),
    [canvas.width, canvas.height, paneWidth, paneHeight, zoomLevel],
  )
  const cardExtent = useMemo(() => nodeExtent({ width: canvas.width, height: canvas.height }), [canvas.width, canvas.height])
  const chained = useMemo(() => chainIds(chain, selected, preview.dependencies), [chain, selected, preview.dependencies])

  const toggleStack = useCallback((group: string) => {
    setExpandedStacks((current) => {
      const next = new Set(current)
      if (!next.delete(group)) next.add(group)
      return next
    })
  }, [])
  const rebuild = useCallback(() => setRebuildCount((n) => n + 1), [])

  const [nodes, setNodes, applyNodeChanges] = useWorkingCopy(
    { project: preview, lanes, layouts, expandedStacks, filter, query, chain, chainIds: chained, selected, canvas, toggleStack, rebuild },
    dragFlag,
    rebuildCount,
  )
  const edges = useMemo(() => buildEdges(preview.dependencies, nodes, selectedEdge), [preview.dependencies, nodes, selectedEdge])

  const onNodesChange = useCallback(
    (changes: NodeChange<BoardNode>[]) => {
      applyNodeChanges(changes)
      if (!changes.some((change) => change.type === 'select')) return
      const current = appStore.getState().selected
      const next = nextSelection(current, changes)
      if (!sameIds(next, current)) appStore.getState().select(next)
    },
    [applyNodeChanges],
  )

  // Stable handles to the shell's latest callbacks, so a new closure from the shell changes nothing below.
  const shell = useRef(props)
  shell.current = props
  const handles = useMemo(
    () => ({
      onPhase: (id?: string) => shell.current.onPhase(id),
      onMilestone: () => shell.current.onMilestone(),
      onActions: (actions: BoardActions | null) => shell.current.onActions(actions),
    }),
    [],
  )

  const zoom = useBoardZoom(props.project.id, animations, canvasRef)
  const today = useToday()
  const board = useMemo<BoardContextValue>(
    () => ({
      ...handles,
      project,
      previewProject: preview,
      grid,
      displayLanes: lanes,
      canvasSize: canvas,
      layouts,
      expandedStacks,
      toggleStack,
      previews,
      setPreviews,
      selectedEdge,
      setSelectedEdge,
      dragFlag,
      rebuild,
      panKey,
      setPanKey,
      connecting,
      setConnecting,
      zoom,
      today,
      shellRef,
    }),
    [handles, project, preview, grid, lanes, canvas, layouts, expandedStacks, toggleStack, previews, selectedEdge, rebuild, panKey, connecting, zoom, today],
  )
  useBoardActions(board, animations)
  const drag = useCardDrag(board, setNodes)
  const pointer = useBoardPointer(board, drag.lastDrop)
  useBoardKeys(board)
  useRevealFocus(canvasRef)
  useFocusHome(shellRef)

  // The library cancels the pane's own context-menu event while the right button pans; a still click opens it here.
  const onPaneContextMenu = useCallback((event: MouseEvent | ReactMouseEvent) => {
    if (event.type === 'contextmenu') return
    if (event.target instanceof Element && event.target.closest('.react-flow__node')) return
    canvasRef.current?.dispatchEvent(
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: event.clientX, clientY: event.clientY }),
    )
  }, [])

  // Stable, so the memoised controls do not render again with every change of the working copy.
  const latestNodes = useRef(nodes)
  latestNodes.current = nodes
  useCardTabs(shellRef, latestNodes, lanes)
  const fitCards = useCallback(
    () => zoom.fitNodes(latestNodes.current.filter((node) => node.type === 'task').map((node) => node.id), controlsFitPadding, zoomDuration),
    [zoom],
  )
  const fitSelected = useCallback(() => zoom.fitNodes(appStore.getState().selected, controlsSelectedPadding, zoomDuration), [zoom])
  const showToday = project.start <= today.today && today.today <= project.end

  return (
    <BoardContext.Provider value={board}>
      <div
        ref={shellRef}
        className={cn('board-shell', connecting && 'is-connecting', focus && 'focused', customPropertyClass(frameSizes))}
        onPointerDownCapture={pointer.onPointerDownCapture}
      >
        {/* Before the canvas in the page, so Tab reaches the phases first and the cards after them. */}
        <PhaseColumn />
        <NewPhaseMenu />
        <ContextMenu>
          <ContextMenuTrigger>
            <div ref={canvasRef} className={cn('flow-canvas', multiSelecting && 'is-multi-selecting')} onDoubleClickCapture={drag.onDoubleClick}>
              {measured && (
                <ReactFlow<BoardNode>
                  nodes={nodes}
                  edges={edges}
                  nodeTypes={nodeTypes}
                  proOptions={proOptions}
                  onNodesChange={onNodesChange}
                  onNodeDragStart={drag.onNodeDragStart}
                  onNodeDrag={drag.onNodeDrag}
                  onNodeDragStop={drag.onNodeDragStop}
                  onNodeClick={pointer.onNodeClick}
                  onEdgeClick={pointer.onEdgeClick}
                  onPaneClick={pointer.onPaneClick}
                  onConnectStart={pointer.onConnectStart}
                  onConnect={pointer.onConnect}
                  onConnectEnd={pointer.onConnectEnd}
                  onReconnect={pointer.onReconnect}
                  onKeyDown={pointer.onKeyDown}
                  ariaLabelConfig={ariaTexts}
                  onMoveStart={zoom.onMoveStart}
                  onMoveEnd={zoom.onMoveEnd}
                  defaultViewport={defaultViewport}
                  onPaneContextMenu={onPaneContextMenu}
                  edgesReconnectable
                  reconnectRadius={32}
                  connectionRadius={32}
                  translateExtent={panExtent}
                  nodeExtent={cardExtent}
                  minZoom={minZoom}
                  maxZoom={maxZoom}
                  panOnScroll
                  zoomOnScroll={false}
                  zoomOnPinch
                  zoomActivationKeyCode={null}
                  panOnDrag={panKey ? true : panButtons}
                  selectionOnDrag={false}
                  selectionKeyCode="Shift"
                  multiSelectionKeyCode="Control"
                  deleteKeyCode={null}
                  snapToGrid={false}
                  nodeDragThreshold={4}
                  autoPanOnNodeDrag
                  autoPanSpeed={10}
                  onlyRenderVisibleElements
                  elevateNodesOnSelect
                  nodesFocusable={false}
                  disableKeyboardA11y
                >
                  {preview.board.grid && <Background variant={BackgroundVariant.Dots} gap={24} size={1} color="var(--grid-dot)" />}
                  {preview.board.minimap && !focus && <BoardMinimap nodes={nodes} canvas={canvas} jumpTo={zoom.jumpTo} />}
                  {showToday && <TodayLine grid={grid} today={today.today} fraction={today.fraction} now={today.now} />}
                  <DeadlineLine grid={grid} end={preview.end} />
                </ReactFlow>
              )}
            </div>
          </ContextMenuTrigger>
          <ContextMenuContent className="flow-folder-context">
            <ContextMenuItem onSelect={() => appStore.getState().addTask()}>
              Ny opgave <kbd>N</kbd>
            </ContextMenuItem>
            <ContextMenuItem onSelect={() => onPhase()}>Ny fase</ContextMenuItem>
            <ContextMenuItem onSelect={() => onMilestone()}>Ny milepæl</ContextMenuItem>
          </ContextMenuContent>
        </ContextMenu>
        <DateHeader />
        {preview.phases.length === 0 && (
          <div className="board-empty">
            <div className="empty-symbol">
              <Plus size={24} />
            </div>
            <h2>Giv dit projekt en retning</h2>
            <p>Opret din første fase, og placér opgaver på tidslinjen.</p>
            <Button onClick={() => onPhase()}>Opret første fase</Button>
          </div>
        )}
        {!focus && (
          <BoardControls zoomTo={zoom.zoomTo} zoomStep={zoom.zoomStep} baseZoom={zoom.baseZoom} fit={fitCards} zoomSelected={fitSelected} />
        )}
        <EdgeEditor />
      </div>
    </BoardContext.Provider>
  )
}
