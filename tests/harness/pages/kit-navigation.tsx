import { useState } from 'react'
import {
  CalendarDaysIcon,
  GanttChartIcon,
  KanbanSquareIcon,
  LayoutDashboardIcon,
  ListIcon,
  WorkflowIcon,
} from 'lucide-react'
import {
  Breadcrumb,
  BreadcrumbItem,
  BreadcrumbLink,
  BreadcrumbList,
  BreadcrumbSeparator,
} from '../../../interface/kit/breadcrumb'
import { createDefaultWorkspace } from '../../../interface/model/factories'
import { appStore } from '../../../interface/state/store'
import { seedStore } from '../../../interface/state/testing/seed'
import { Button } from '../../../interface/kit/button'
import { Input } from '../../../interface/kit/input'
import { Field } from '../../../interface/kit/label'
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../../../interface/kit/tabs'
import { BloomReveal, BlurRevealText, FlipWords, ShimmerText } from '../../../interface/kit/text-effects'
import { ViewTabs } from '../../../interface/kit/view-tabs'

// The shell keeps the animations setting in the store; the harness itself only sets the root class.
if (new URLSearchParams(location.search).get('motion') === 'off') {
  const workspace = createDefaultWorkspace()
  seedStore(appStore, { workspace: { ...workspace, settings: { ...workspace.settings, animations: false } } })
}

type ViewId = 'board' | 'overview' | 'list' | 'timeline' | 'calendar' | 'work'

const views = [
  { id: 'board', label: 'Tavle', icon: <WorkflowIcon className="size-3.5" /> },
  { id: 'overview', label: 'Overblik', icon: <LayoutDashboardIcon className="size-3.5" /> },
  { id: 'list', label: 'Liste', icon: <ListIcon className="size-3.5" /> },
  { id: 'timeline', label: 'Tidslinje', icon: <GanttChartIcon className="size-3.5" /> },
  { id: 'calendar', label: 'Kalender', icon: <CalendarDaysIcon className="size-3.5" /> },
  { id: 'work', label: 'Arbejde', icon: <KanbanSquareIcon className="size-3.5" /> },
] as const satisfies ReadonlyArray<{ id: ViewId; label: string; icon: React.ReactNode }>

const params = new URLSearchParams(location.search)
const flipWords = ['projekt', 'kapitel', 'skridt', 'gennembrud']

// Tabs, view tabs, breadcrumb and the text effects.
export default function KitNavigation() {
  const [view, setView] = useState<ViewId>((params.get('view') as ViewId | null) ?? 'calendar')
  const [changes, setChanges] = useState<string[]>([])
  const [project, setProject] = useState<string | null>('Bachelorprojekt')
  const [bloomKey, setBloomKey] = useState(0)
  // As the dashboard does: flip words take the animations setting through `enabled`.
  const animations = appStore((state) => state.workspace?.settings.animations ?? true)

  return (
    <main className="flex flex-col gap-6 p-6">
      <div className="flex h-12 items-center border-b">
        <ViewTabs
          tabs={views}
          value={view}
          onChange={(id) => {
            setView(id)
            setChanges((list) => [...list, id])
          }}
        />
      </div>
      <output id="view-changes">{changes.join(',')}</output>

      <Tabs defaultValue="recent">
        <TabsList aria-label="Projekter">
          <TabsTrigger value="recent">Seneste</TabsTrigger>
          <TabsTrigger value="favorites">Favoritter</TabsTrigger>
          <TabsTrigger value="archived">Arkiveret</TabsTrigger>
          <TabsTrigger value="templates" disabled>
            Skabeloner
          </TabsTrigger>
        </TabsList>
        <TabsContent value="recent" className="text-[12px]">
          Seneste projekter
        </TabsContent>
        <TabsContent value="favorites" className="text-[12px]">
          Favoritter
        </TabsContent>
        <TabsContent value="archived" className="text-[12px]">
          Arkiveret
        </TabsContent>
      </Tabs>

      <Tabs defaultValue="a">
        <TabsList variant="line" aria-label="Linjefaner">
          <TabsTrigger value="a">Detaljer</TabsTrigger>
          <TabsTrigger value="b">Tjekliste</TabsTrigger>
        </TabsList>
      </Tabs>

      <div className="flex items-center gap-3">
        <Breadcrumb aria-label="Din placering">
          <BreadcrumbList>
            <BreadcrumbItem key="workspace">
              <BreadcrumbLink href="#" onClick={(e) => { e.preventDefault(); setProject(null) }}>
                Arbejdsrum
              </BreadcrumbLink>
            </BreadcrumbItem>
            {project && <BreadcrumbSeparator key="separator" />}
            {project && (
              <BreadcrumbItem key="project" id="crumb-project">
                <BreadcrumbLink aria-current="page" href="#">
                  {project}
                </BreadcrumbLink>
              </BreadcrumbItem>
            )}
          </BreadcrumbList>
        </Breadcrumb>
        <Button id="toggle-crumb" size="sm" variant="outline" onClick={() => setProject((p) => (p ? null : 'Bachelorprojekt'))}>
          Skift sti
        </Button>
      </div>

      <div className="flex flex-col gap-3">
        <ShimmerText className="text-[20px]" duration={1.35} spread={4}>
          Indlæser
        </ShimmerText>
        <BlurRevealText className="text-[24px] font-semibold" text="Gør plads til dig." />
        <p className="text-[22px] font-semibold">
          Planlæg dit næste <FlipWords words={flipWords} duration={Number(params.get('flip') ?? 3200)} enabled={animations} />
        </p>
        <p className="text-[22px] font-semibold">
          Statisk: <FlipWords words={flipWords} enabled={false} />
        </p>
      </div>

      <div className="max-w-[420px] rounded-xl border p-4">
        <Button size="sm" variant="ghost" id="bloom-again" onClick={() => setBloomKey((k) => k + 1)}>
          Igen
        </Button>
        <BloomReveal key={bloomKey}>
          <Field label="Navn">
            <Input defaultValue="Bachelorprojekt" />
          </Field>
          <Field label="Start">
            <Input defaultValue="2026-02-01" />
          </Field>
          <Field label="Slut">
            <Input defaultValue="2026-06-12" />
          </Field>
        </BloomReveal>
      </div>
    </main>
  )
}
