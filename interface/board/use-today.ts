import { useEffect, useState } from 'react'
import { formatLocalDate } from '../model/dates'
import { dayFraction } from './viewport'

export const todayRefreshMs = 15_000

export interface TodayNow {
  today: string
  /** Fraction of the local day that has passed. */
  fraction: number
  now: Date
}

function read(): TodayNow {
  const now = new Date()
  return { today: formatLocalDate(now), fraction: dayFraction(now), now }
}

/** Today and the time of day, refreshed on a timer and whenever the window comes back into view. */
export function useToday(): TodayNow {
  const [value, setValue] = useState(read)
  useEffect(() => {
    const refresh = () => setValue(read())
    const timer = setInterval(refresh, todayRefreshMs)
    window.addEventListener('focus', refresh)
    document.addEventListener('visibilitychange', refresh)
    return () => {
      clearInterval(timer)
      window.removeEventListener('focus', refresh)
      document.removeEventListener('visibilitychange', refresh)
    }
  }, [])
  return value
}
