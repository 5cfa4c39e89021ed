import { useId, useRef, type ReactNode } from 'react'
import { motion } from 'motion/react'
import { Tabs, TabsList, TabsTrigger } from './tabs'
import { useMotionOff } from './motion'

export interface ViewTab<Id extends string = string> {
  id: Id
  label: string
  icon: ReactNode
}

export interface ViewTabsProps<Id extends string = string> {
  tabs: ReadonlyArray<ViewTab<Id>>
  value: Id
  onChange: (id: Id) => void
}

// The indicator's glide between tabs.
export const indicatorSpring = { type: 'spring', stiffness: 500, damping: 36, mass: 0.65 } as const

/** The view switcher of an open project: one indicator that glides to the current tab. */
export function ViewTabs<Id extends string>({ tabs, value, onChange }: ViewTabsProps<Id>) {
  const layoutId = `forge-active-${useId()}`
  const still = useMotionOff()
  // A pointer press selects and the focus that follows selects again: report each choice once.
  const reported = useRef<string>(value)
  reported.current = value
  return (
    <Tabs
      className="forge-tabs h-full min-w-0"
      value={value}
      onValueChange={(next) => {
        if (next === reported.current) return
        reported.current = next
        onChange(next as Id)
      }}
    >
      <TabsList aria-label="Visning" className="h-full gap-1 rounded-none">
        {tabs.map((tab) => {
          const current = tab.id === value
          return (
            <TabsTrigger
              key={tab.id}
              value={tab.id}
              // The view the tab shows is drawn by the shell elsewhere, not as this tab's panel.
              aria-controls={undefined}
              className="forge-tab my-[7px] h-[34px] flex-none rounded-[7px] border-0 bg-transparent px-[11px] py-0 text-[11px] font-[450] text-muted-foreground hover:text-muted-foreground data-[state=active]:bg-transparent data-[state=active]:font-[550] data-[state=active]:text-foreground dark:text-muted-foreground dark:hover:text-muted-foreground dark:data-[state=active]:text-foreground"
            >
              {current && (
                <motion.span
                  layoutId={layoutId}
                  initial={false}
                  transition={still ? { duration: 0 } : indicatorSpring}
                  className="forge-tab-indicator absolute inset-0 rounded-[7px] bg-[linear-gradient(to_bottom,var(--forge-from),var(--forge-to))] [box-shadow:var(--forge-field-shadow),var(--forge-shadow)]"
                />
              )}
              <span className="forge-tab-label relative z-[1] flex items-center justify-center gap-[7px] whitespace-nowrap">
                {tab.icon}
                <span className="forge-tab-text">{tab.label}</span>
              </span>
            </TabsTrigger>
          )
        })}
      </TabsList>
    </Tabs>
  )
}
