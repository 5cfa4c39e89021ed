import type { Bridge } from '../platform'

export interface BridgeCall {
  command: string
  args: Record<string, unknown>
  resolve(value: unknown): void
  reject(reason: unknown): void
}

/** Answers a command at once: a returned value fulfils, a thrown value (a host error string) rejects. */
export type AutoReply = (args: Record<string, unknown>) => unknown

/** A stand-in for the host's bridge: every call waits for the test to settle it, in any order, unless an auto reply is given. */
export function fakeBridge(auto: Record<string, AutoReply> = {}) {
  const calls: BridgeCall[] = []
  const bridge: Bridge = {
    desktop: true,
    invoke(command, args = {}) {
      return new Promise((resolve, reject) => {
        calls.push({ command, args, resolve, reject })
        const reply = auto[command]
        if (!reply) return
        try {
          resolve(reply(args))
        } catch (error) {
          reject(error)
        }
      })
    },
  }
  const commands = () => calls.map((call) => call.command)
  const last = (command: string) => {
    const found = calls.filter((call) => call.command === command).at(-1)
    if (!found) throw new Error(`${command} was not called`)
    return found
  }
  return { bridge, calls, commands, last }
}

/** Lets every pending promise chain run to its end; a save waits for a painted frame first where the page paints. */
export const settle = () =>
  new Promise<void>((resolve) => {
    const next = () => setTimeout(resolve, 0)
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(next)
    else next()
  })

/** What `promise` rejects with; fails the test when it fulfils. */
export async function reason(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise
  } catch (error) {
    return error
  }
  throw new Error('expected a rejection')
}
