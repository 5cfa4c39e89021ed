import { memo } from 'react'
import { useStore } from '@xyflow/react'
import { Flag } from 'lucide-react'
import type { BoardGrid } from '../model/geometry'
import { deadlineLineX, todayLineX } from './viewport'

function useLiveView() {
  const x = useStore((state) => state.transform[0])
  const zoom = useStore((state) => state.transform[2])
  return { x, y: 0, zoom }
}

const timeFormat = new Intl.DateTimeFormat('da-DK', { hour: '2-digit', minute: '2-digit' })

/** The present moment: inside today's column at the share of the day that has passed. */
export const TodayLine = memo(function TodayLine({ grid, today, fraction, now }: { grid: BoardGrid; today: string; fraction: number; now: Date }) {
  const view = useLiveView()
  return (
    <div className="today-line" style={{ left: todayLineX(grid, today, fraction, view) }}>
      <span title={timeFormat.format(now)}>I dag</span>
    </div>
  )
})

/** The right edge of the project's last day. */
export const DeadlineLine = memo(function DeadlineLine({ grid, end }: { grid: BoardGrid; end: string }) {
  const view = useLiveView()
  return (
    <div className="deadline-line" style={{ left: deadlineLineX(grid, end, view) }}>
      <Flag size={12} />
    </div>
  )
})
