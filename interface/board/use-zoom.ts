import { useEffect, useMemo, useRef, type RefObject } from 'react'
import { getNodesBounds, getViewportForBounds, useReactFlow, useStoreApi, type OnMove, type Viewport } from '@xyflow/react'
import { appStore } from '../state/store'
import type { BoardEdge, BoardNode } from './types'
import {
  clampZoom,
  ctrlWheelZoom,
  maxZoom,
  minZoom,
  nextZoomStep,
  pinnedViewport,
  sameViewport,
  wheelZoomDuration,
  zoomAbout,
  zoomDuration,
} from './viewport'

interface PendingZoom {
  zoom: number
  target: Viewport
  /** Set when this zoom was stopped; the library's promise of an interrupted move never settles. */
  token: { stopped: boolean }
}

export interface BoardZoom {
  zoomTo(target: number, duration?: number, reset?: boolean): void
  zoomStep(direction: number): void
  /** The target of the running zoom, else null. */
  pendingZoom(): number | null
  /** The pending target, else the live zoom: where the next relative zoom starts. */
  baseZoom(): number
  /** Fits the view to the given nodes; with none of them on the canvas the view stays. */
  fitNodes(ids: Iterable<string>, padding: number, duration: number): void
  /** Moves the view at once, ending any running zoom. */
  jumpTo(view: Viewport): void
  onMoveStart: OnMove
  onMoveEnd: OnMove
}

export function saveViewport(projectId: string, view: Viewport): void {
  appStore.getState().saveViewport(projectId, view)
}

/** Zoom, pan saving and the pinned origin of one board; `canvasRef` is the element that takes Ctrl+wheel. */
export function useBoardZoom(projectId: string, animations: boolean, canvasRef: RefObject<HTMLElement | null>): BoardZoom {
  // The library hands out a new helper object once its viewport is ready; the zoom commands stay the same objects.
  const flow = useReactFlow<BoardNode, BoardEdge>()
  const flowRef = useRef(flow)
  flowRef.current = flow
  const store = useStoreApi<BoardNode, BoardEdge>()
  const pending = useRef<PendingZoom | null>(null)
  const settings = useRef({ projectId, animations })
  settings.current = { projectId, animations }

  const zoom = useMemo<BoardZoom>(() => {
    const stop = () => {
      if (pending.current) pending.current.token.stopped = true
      pending.current = null
    }
    const save = (view: Viewport) => saveViewport(settings.current.projectId, view)
    const live = (): Viewport => {
      const [x, y, zoomLevel] = store.getState().transform
      return { x, y, zoom: zoomLevel }
    }
    const complete = (entry: PendingZoom) => {
      if (entry.token.stopped || pending.current !== entry) return
      pending.current = null
      save(entry.target)
    }

    const zoomTo: BoardZoom['zoomTo'] = (target, duration = zoomDuration, reset = false) => {
      const z = clampZoom(target)
      stop()
      const { width, height, panZoom } = store.getState()
      if (!panZoom) return
      const entry: PendingZoom = { zoom: z, target: zoomAbout(live(), z, { width, height }, reset), token: { stopped: false } }
      pending.current = entry
      const ms = settings.current.animations ? duration : 0
      void panZoom.setViewport(entry.target, { duration: ms, interpolate: 'linear' }).then(() => complete(entry))
    }

    const baseZoom = () => pending.current?.zoom ?? live().zoom

    return {
      zoomTo,
      zoomStep: (direction) => zoomTo(nextZoomStep(baseZoom(), direction)),
      pendingZoom: () => pending.current?.zoom ?? null,
      baseZoom,
      fitNodes(ids, padding, duration) {
        const wanted = new Set(ids)
        const flow = flowRef.current
        const nodes = flow.getNodes().filter((node) => node.type === 'task' && wanted.has(node.id))
        if (nodes.length === 0) return
        stop()
        // Framed from the nodes' own sizes: the library's fit waits for cards outside the view to be measured.
        const { width, height } = store.getState()
        void flow.setViewport(getViewportForBounds(getNodesBounds(nodes), width, height, minZoom, maxZoom, padding), { duration })
      },
      jumpTo(view) {
        stop()
        void flowRef.current.setViewport(view, { duration: 0 })
      },
      onMoveStart(event) {
        if (event) stop()
      },
      onMoveEnd(_event, view) {
        const entry = pending.current
        if (!entry) {
          save(view)
          return
        }
        // An end reported while the view still moves belongs to an earlier, replaced move.
        if (!sameViewport(live(), view)) return
        if (sameViewport(view, entry.target)) {
          complete(entry)
          return
        }
        // Something else moved the view and ended there: the zoom counts as stopped.
        stop()
        save(view)
      },
    }
  }, [store])

  useEffect(() => {
    const element = canvasRef.current
    if (!element) return
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return
      event.preventDefault()
      if (event.target instanceof Element && event.target.closest('.nowheel')) return
      event.stopImmediatePropagation()
      event.stopPropagation()
      zoom.zoomTo(ctrlWheelZoom(zoom.baseZoom(), event.deltaY), wheelZoomDuration)
    }
    element.addEventListener('wheel', onWheel, { capture: true, passive: false })
    return () => element.removeEventListener('wheel', onWheel, { capture: true })
  }, [canvasRef, zoom])

  // Whatever moved it, the flow origin never shows right of or below the pane's corner.
  useEffect(
    () =>
      store.subscribe((state, previous) => {
        if (state.transform === previous.transform) return
        const [x, y, level] = state.transform
        if (!pinnedViewport({ x, y, zoom: level })) return
        // Deferred out of the library's zoom event; the view is re-read so only the latest position counts.
        queueMicrotask(() => {
          const [lx, ly, lz] = store.getState().transform
          const pin = pinnedViewport({ x: lx, y: ly, zoom: lz })
          if (pin) void store.getState().panZoom?.setViewport(pin, { duration: 0 })
        })
      }),
    [store],
  )

  // Unmounting stops the running zoom, so it never saves into a board that is gone.
  useEffect(
    () => () => {
      if (pending.current) pending.current.token.stopped = true
      pending.current = null
    },
    [],
  )

  return zoom
}
