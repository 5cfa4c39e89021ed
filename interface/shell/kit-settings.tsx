import type { ReactNode } from 'react'
import { useMemo } from 'react'
import { useShallow } from 'zustand/react/shallow'
import { defaultKitSettings, KitSettingsProvider } from '../kit/settings'
import { appStore } from '../state/store'

/** Hands the workspace's animation, date format and week start settings to the kit's controls below. */
export function StoreKitSettings({ children }: { children: ReactNode }) {
  const { animations, dateFormat, firstDay } = appStore(
    useShallow((state) => {
      const settings = state.workspace?.settings
      return { animations: settings?.animations, dateFormat: settings?.dateFormat, firstDay: settings?.firstDay }
    }),
  )
  const value = useMemo(
    () => ({
      animations: animations ?? defaultKitSettings.animations,
      dateFormat: dateFormat ?? defaultKitSettings.dateFormat,
      firstDay,
    }),
    [animations, dateFormat, firstDay],
  )
  return <KitSettingsProvider value={value}>{children}</KitSettingsProvider>
}
