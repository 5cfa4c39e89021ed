import { useEffect, useState } from 'react'
import { appStore, savingLostText } from '../state/store'
import type { AppState, SaveStatus as Status } from '../state/store-types'

/** How long the store says "saved" before the top bar does: past a pause between words, and off the greeting's 500 ms so the two never share a frame. */
export const savedShownAfter = 600

// Every key saves and each change of the status is a frame of its own in software rendering: typing changes it twice, not twice a key.
export function useShownStatus(status: Status): Status {
  const [quiet, setQuiet] = useState(status === 'saved')
  if (status !== 'saved' && quiet) setQuiet(false)
  useEffect(() => {
    if (status !== 'saved' || quiet) return
    const timer = window.setTimeout(() => setQuiet(true), savedShownAfter)
    return () => clearTimeout(timer)
  }, [status, quiet])
  return status === 'saved' && !quiet ? 'saving' : status
}

export const saveFailedAnnouncement = 'Gemning fejlede'
export const saveMendedAnnouncement = 'Gemt igen'

/**
 * What the page's status region says of saving, after `said`: that saving fails as it begins to, and that it works
 * again once a save has succeeded; unchanged otherwise, so a retry that fails again says nothing new. Once nothing can
 * be stored, what happened and how to keep the work, which the top bar's title tells the eye.
 */
export function saveAnnouncement(said: string, { workspace, saveStatus, storageLost }: Pick<AppState, 'workspace' | 'saveStatus' | 'storageLost'>): string {
  // A failed load is the start-up screen's to tell.
  if (workspace === null) return said
  if (storageLost) return savingLostText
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
