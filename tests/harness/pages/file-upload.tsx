import { useEffect, useState } from 'react'
import { FileUpload } from '../../../interface/exchange/FileUpload'
import type { UploadItem } from '../../../interface/exchange/upload-item'

/** What the widget reported to its owner, for the tests to read. */
export interface UploadLog {
  added: { ids: string[]; files: string[] }[]
  removed: string[]
  retried: { id: string; status?: string; progress?: number; error?: string }[]
}

declare global {
  interface Window {
    uploadLog: UploadLog
    /** Changes the item at `index` as its owner would. */
    patchUpload: (index: number, patch: Partial<UploadItem>) => void
  }
}

// The widget alone, owned as the import owns it; ?max= sets the limit (8 by default, "none" for no limit).
export default function FileUploadPage() {
  const max = new URLSearchParams(location.search).get('max')
  const [items, setItems] = useState<UploadItem[]>([])
  useEffect(() => {
    window.uploadLog = { added: [], removed: [], retried: [] }
    window.patchUpload = (index, patch) => setItems((list) => list.map((item, at) => (at === index ? { ...item, ...patch } : item)))
  }, [])
  return (
    <main className="p-6" style={{ width: 560 }}>
      <FileUpload
        value={items}
        onValueChange={setItems}
        onFilesAdded={(added, files) => window.uploadLog.added.push({ ids: added.map((item) => item.id), files: files.map((file) => file.name) })}
        onRemove={(item) => window.uploadLog.removed.push(item.name)}
        onRetry={(item) => window.uploadLog.retried.push({ id: item.id, status: item.status, progress: item.progress, error: item.error })}
        accept=".vestrand-projekt,.tarnvik,.json"
        maxFiles={max === 'none' ? undefined : Number(max ?? 8)}
        title="Slip dine projektfiler her"
        description="Vestrand-projekt · Op til 50 MB pr. fil"
        browseLabel="Vælg filer"
      />
    </main>
  )
}
