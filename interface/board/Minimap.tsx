import { memo, useDeferredValue, useRef, type PointerEvent as ReactPointerEvent } from 'react'
import { useStore, useStoreApi, type Viewport } from '@xyflow/react'
import type { BoardNode, CanvasSize } from './types'
import { pathsByFill, roundedRectPath } from './minimap-paths'
import { minimapTarget, viewWindow } from './viewport'

export interface BoardMinimapProps {
  nodes: readonly BoardNode[]
  canvas: CanvasSize
  /** Moves the view at once. */
  jumpTo: (view: Viewport) => void
}

function sizeOf(node: BoardNode, key: 'width' | 'height', fallback: number): number {
  const styled = node.style?.[key]
  if (typeof styled === 'number') return styled
  return node.measured?.[key] ?? fallback
}

const rectOf = (node: BoardNode) => ({
  x: node.position.x,
  y: node.position.y,
  width: sizeOf(node, 'width', 218),
  height: sizeOf(node, 'height', 140),
})

// Node objects are replaced, never changed, so a card's path is made once per version of its node.
const cardPaths = new WeakMap<BoardNode, string>()
function cardPath(node: BoardNode): string {
  let d = cardPaths.get(node)
  if (d === undefined) {
    d = roundedRectPath(rectOf(node), 12)
    cardPaths.set(node, d)
  }
  return d
}

// A card's light colour, as its node carries it.
const fillOf = (node: BoardNode) => (node.type === 'task' ? node.data.colorLight : '')

// Lanes are a few rectangles; the cards are drawn as one path per colour, however many there are.
const MinimapNodes = memo(function MinimapNodes({ nodes }: { nodes: readonly BoardNode[] }) {
  const lanes = nodes.filter((node) => node.type === 'lane')
  const cards = nodes.filter((node) => node.type !== 'lane')
  return (
    <>
      {lanes.map((node) => {
        const rect = rectOf(node)
        return <rect key={node.id} className="minimap-lane" x={rect.x} y={rect.y} width={rect.width} height={rect.height} rx={0} />
      })}
      {pathsByFill(cards, fillOf, cardPath).map(({ fill, d }) => (
        <path key={fill} className="minimap-task" d={d} style={fill ? { fill } : undefined} />
      ))}
    </>
  )
})

// Only the window follows the view, so a pan redraws one rectangle.
function MinimapWindow() {
  const box = useStore((state) => {
    const [x, y, zoom] = state.transform
    const view = viewWindow({ x, y, zoom }, { width: state.width, height: state.height })
    return `${view.left} ${view.top} ${view.width} ${view.height}`
  })
  const [x, y, width, height] = box.split(' ').map(Number)
  return <rect className="minimap-window" x={x} y={y} width={width} height={height} />
}

const noNodes: readonly BoardNode[] = []

/** The whole canvas in a small box; pressing or dragging in it moves the view there. */
export const BoardMinimap = memo(function BoardMinimap({ nodes, canvas, jumpTo }: BoardMinimapProps) {
  const store = useStoreApi()
  const svgRef = useRef<SVGSVGElement>(null)
  // The cards follow after the board's own frame: drawn with the board's first paint, they would delay it, and a drag
  // need not wait for them either.
  const shownNodes = useDeferredValue(nodes, noNodes)

  const navigate = (event: ReactPointerEvent<SVGSVGElement>) => {
    const svg = svgRef.current
    if (!svg) return
    const rect = svg.getBoundingClientRect()
    const { width, height, transform } = store.getState()
    const box = { left: rect.left, top: rect.top, width: rect.width, height: rect.height }
    jumpTo(minimapTarget({ x: event.clientX, y: event.clientY }, box, canvas, { width, height }, transform[2]))
  }

  return (
    <div className="board-minimap nodrag nowheel">
      <svg
        ref={svgRef}
        role="img"
        aria-label="Minikort over boardet"
        viewBox={`0 0 ${canvas.width} ${canvas.height}`}
        preserveAspectRatio="none"
        onPointerDown={(event) => {
          event.stopPropagation()
          event.currentTarget.setPointerCapture(event.pointerId)
          navigate(event)
        }}
        onPointerMove={(event) => {
          if (event.currentTarget.hasPointerCapture(event.pointerId)) navigate(event)
        }}
        onPointerUp={(event) => {
          if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId)
        }}
      >
        <MinimapNodes nodes={shownNodes} />
        <MinimapWindow />
      </svg>
    </div>
  )
})
