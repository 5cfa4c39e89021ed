import { Suspense, use, type ComponentType, type ReactNode } from 'react'

/** A component whose code arrives on demand; `load` is also what fetching ahead calls. */
export type DeferredComponent<P> = ComponentType<P> & { load: () => Promise<ComponentType<P>> }

// The status fields React reads from a promise it is handed: a fulfilled one renders without suspending.
type Tracked<T> = Promise<T> & { status?: 'fulfilled'; value?: T }

/**
 * Wraps a component that lives in a chunk of its own. Once its code has arrived it renders at once,
 * without suspending; before that, its place stays empty until the code is there.
 */
export function deferred<P extends object>(name: string, load: () => Promise<ComponentType<P>>): DeferredComponent<P> {
  let pending: Tracked<ComponentType<P>> | null = null
  const fetch = (): Tracked<ComponentType<P>> => {
    if (pending) return pending
    const tracked: Tracked<ComponentType<P>> = load().then(
      (component) => {
        tracked.status = 'fulfilled'
        tracked.value = component
        return component
      },
      (error: unknown) => {
        // A failed fetch may be tried again on the next render.
        pending = null
        throw error
      },
    )
    return (pending = tracked)
  }

  function Arrived(props: P) {
    const Component = use(fetch() as Promise<ComponentType<P>>)
    return <Component {...props} />
  }

  // The boundary is always there, so the arrival of the code never remounts what is inside.
  function Deferred(props: P): ReactNode {
    return (
      <Suspense fallback={null}>
        <Arrived {...props} />
      </Suspense>
    )
  }
  Deferred.displayName = name
  return Object.assign(Deferred, { load: fetch })
}
