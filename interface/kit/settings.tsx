import { createContext, useContext, type ReactNode } from 'react'
import type { DateFormat, WeekStart } from '../model/schema'

/** The few user settings the kit's controls follow, handed down by whoever mounts them. */
export interface KitSettings {
  animations: boolean
  dateFormat: DateFormat
  /** Unset before a workspace has loaded; the calendar then starts its weeks on Monday. */
  firstDay: WeekStart | undefined
}

// Before a workspace has loaded there are no settings: motion on, Danish dates.
export const defaultKitSettings: KitSettings = Object.freeze({ animations: true, dateFormat: 'da-DK', firstDay: undefined })

const KitSettingsContext = createContext<KitSettings>(defaultKitSettings)

export function KitSettingsProvider({ value, children }: { value: KitSettings; children: ReactNode }) {
  return <KitSettingsContext.Provider value={value}>{children}</KitSettingsContext.Provider>
}

export function useKitSettings(): KitSettings {
  return useContext(KitSettingsContext)
}
