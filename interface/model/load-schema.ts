import type * as Schema from './schema'

// The validator is the largest piece of the model; the first screen paints without it.
let loaded: typeof Schema | undefined
let pending: Promise<typeof Schema> | undefined

/** Fetches the schema module once; every later call gets the same promise. */
export function loadSchema(): Promise<typeof Schema> {
  pending ??= import('./schema').then((module) => (loaded = module))
  return pending
}

/** The schema module, for code that runs only once a workspace has been loaded through it. */
export function loadedSchema(): typeof Schema {
  if (!loaded) throw new Error('Skemaet er ikke indlæst')
  return loaded
}
