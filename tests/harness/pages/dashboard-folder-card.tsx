import { ExpandingFolderCard, type FolderPreview } from '../../../interface/dashboard/ExpandingFolderCard'
import '../../../interface/dashboard/dashboard.css'

/*
 * The expanding folder card alone, twice: "Åben" as the dashboard uses it and "Låst" disabled.
 * Every state change a card reports is recorded on `window.folderCardCalls` as "<card> <event> <value>".
 */
declare global {
  interface Window {
    folderCardCalls: string[]
  }
}

const calls: string[] = []
window.folderCardCalls = calls

const previews: FolderPreview[] = ['Første', 'Anden', 'Tredje'].map((title, i) => ({
  id: `preview-${i}`,
  title,
  content: <span className="folder-project-preview">{title}</span>,
  onOpen: () => calls.push(`open ${title}`),
}))

function Card({ title, disabled }: { title: string; disabled?: boolean }) {
  return (
    <ExpandingFolderCard
      title={title}
      previews={previews}
      itemLabel="projekt"
      actionLabel="Åbn mappe"
      disabled={disabled}
      onClick={() => calls.push(`${title} click`)}
      onOpenChange={(open) => calls.push(`${title} open ${open}`)}
      onExpandedChange={(expanded) => calls.push(`${title} expanded ${expanded}`)}
    />
  )
}

export default function FolderCardPage() {
  return (
    <main style={{ display: 'flex', gap: 48, padding: 64 }}>
      <Card title="Åben" />
      <Card title="Låst" disabled />
    </main>
  )
}
