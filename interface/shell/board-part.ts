import { deferred } from './deferred'

// Its own module so that the view area, which mounts it, and the start-up wait, which fetches it ahead, share one part.
export const ProcessBoard = deferred('ProcessBoard', () => import('../board/ProcessBoard').then((m) => m.ProcessBoard))
