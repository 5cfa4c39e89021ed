import { vi } from 'vitest'
import type { Workspace } from '../../model/schema'

export interface FakeSave {
  /** The workspace's JSON text at the moment the save was asked for. */
  text: string
  resolve(): void
  reject(reason: unknown): void
}

/**
 * A stand-in for the persistence client with its chain of saves: each save waits for the one before it and
 * then for the test to settle it (or settles at once while `autoSave` is on); loads and backups likewise.
 */
export function fakePersistence() {
  const saves: FakeSave[] = []
  let tail: Promise<void> = Promise.resolve()
  const control = {
    saves,
    autoSave: true,
    /** What the next load answers: a workspace, or an error to reject with. */
    stored: null as Workspace | null,
    loadError: null as unknown,
    backupError: null as unknown,
    /** Runs while a backup is being made, before it succeeds or fails. */
    duringBackup: null as (() => void) | null,
    backups: 0,
  }

  const saveWorkspace = vi.fn((workspace: Workspace) => {
    const text = JSON.stringify(workspace)
    let settle!: FakeSave
    const written = new Promise<void>((resolve, reject) => {
      settle = { text, resolve: () => resolve(), reject }
    })
    saves.push(settle)
    if (control.autoSave) settle.resolve()
    const link = tail.catch(() => undefined).then(() => written)
    tail = link
    return link
  })
  const waitForSaves = vi.fn(() => tail)
  const loadWorkspace = vi.fn(async () => {
    if (control.loadError !== null) throw control.loadError
    return structuredClone(control.stored!)
  })
  const createBackup = vi.fn(async () => {
    await tail
    control.duringBackup?.()
    if (control.backupError !== null) throw control.backupError
    control.backups += 1
    return `vestrand-${control.backups}.backup`
  })

  return { control, saves, module: { saveWorkspace, waitForSaves, loadWorkspace, createBackup } }
}
