import type { StoreApi } from 'zustand'
import type { AppActions, AppState, ChangeResult, WorkspaceMutator } from '../store-types'

/** Puts a test's or benchmark's starting state straight into a store, past its actions: never for the app itself. */
export function seedStore(store: Pick<StoreApi<AppState>, 'setState'>, state: Partial<AppState>): void {
  store.setState(state)
}

/** Any edit through the store's own `change`, for a test that needs an edit no action makes. */
export function seedChange(store: { getState(): Pick<AppActions, 'change'> }, mutator: WorkspaceMutator, record = true): ChangeResult {
  return store.getState().change(mutator, record)
}
