import { useEffect, useState } from 'react'
import { appStore } from '../state/store'
import type { AppState, SaveStatus as Status } from '../state/store-types'

/** How long a save runs before the status says "Gemmer…". */
export const savingShownAfter = 150

// A save that ends sooner leaves the status as it was. Every edit saves, and in software rendering each change of the
// status is a frame of its own: "Gemmer…" and back for a few milliseconds per key was a third of a keystroke's cost,
// and only a flicker to the eye.
export function useShownStatus(status: Status): Status {
  const [settled, setSettled] = useState<Status>(status === 'saving' ? 'saved' : status)
  const [late, setLate] = useState(false)
  if (status !== 'saving' && status !== settled) setSettled(status)
  if (status !== 'saving' && late) setLate(false)
  useEffect(() => {
    if (status !== 'saving') return
    const timer = window.setTimeout(() => setLate(true), savingShownAfter)
    return () => clearTimeout(timer)
  }, [status])
  return status === 'saving' && !late ? settled : status
}

export const saveFailedAnnouncement = 'Gemning fejlede'
export const saveMendedAnnouncement = 'Gemt igen'

/**
 * What the page's status region says of saving, after `said`: that saving fails as it begins to, and that it works
 * again once a save has succeeded; unchanged otherwise, so a retry that fails again says nothing new.
 */
export function saveAnnouncement(said: string, { workspace, saveStatus }: Pick<AppState, 'workspace' | 'saveStatus'>): string {
  // A failed load is the start-up screen's to tell.
  if (workspace === null) return said
  if (saveStatus === 'error') return saveFailedAnnouncement
  return saveStatus === 'saved' && said === saveFailedAnnouncement ? saveMendedAnnouncement : said
}

/** The announcement of the store's saves, first given after the region is on the page: a region announces what comes into it, not what it arrives with. */
export function useSaveAnnouncement(): string {
  const [said, setSaid] = useState('')
  useEffect(() => {
    const follow = (state: AppState) => setSaid((last) => saveAnnouncement(last, state))
    follow(appStore.getState())
    return appStore.subscribe(follow)
  }, [])
  return said
}
