import type { Workspace } from '../../model/schema'
import type { fakePersistence } from './fake-persistence'

/**
 * The persistence module as tests mock it, forwarding to the fake each test installs:
 *   vi.mock('../state/persistence', () => import('../state/testing/persistence-stand-in'))
 */
export const installed = { current: null as ReturnType<typeof fakePersistence> | null }

const fake = () => installed.current!.module
export const saveWorkspace = (workspace: Workspace) => fake().saveWorkspace(workspace)
export const waitForSaves = () => fake().waitForSaves()
export const loadWorkspace = () => fake().loadWorkspace()
export const createBackup = () => fake().createBackup()
