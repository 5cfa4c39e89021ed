import { describe, expect, it, vi } from 'vitest'
import { parseWorkspace, type Workspace } from '../model/schema'
import { manyWorkspace } from '../../tests/harness/pages/board-fixtures'
import { baseNotHeld, createDesktopStorage } from './storage'
import { fakeBridge, reason } from './testing/fake-bridge'
import { applyChange, type SentChange } from './testing/text-changes'
import { savedText } from './workspace-text'

/** A host that keeps the text of its last successful save and applies changes to it; `failures` fail the next saves. */
function changeHost() {
  let held: { serial: string; text: string } | null = null
  const failures: string[] = []
  const host = fakeBridge({
    save_workspace: (args) => {
      let text: string
      if (typeof args.data === 'string') {
        text = args.data
      } else {
        const change = args.change as SentChange
        if (held === null || change.base !== held.serial) throw baseNotHeld
        text = applyChange(held.text, change)
        if (Buffer.byteLength(text) !== change.size) throw 'size mismatch'
      }
      const failure = failures.shift()
      if (failure !== undefined) throw failure
      held = { serial: String(args.serial), text }
      return null
    },
  })
  return {
    ...host,
    failures,
    held: () => held,
    /** As a restarted program: no text held. */
    forget: () => void (held = null),
    saves: () => host.calls.map(({ args }) => ({ form: typeof args.data === 'string' ? 'whole' : 'change', serial: String(args.serial), base: (args.change as SentChange | undefined)?.base })),
  }
}

function edited(workspace: Workspace, title: string): Workspace {
  const [first, ...rest] = workspace.projects
  return { ...workspace, projects: [{ ...first, tasks: first.tasks.map((task, i) => (i === 1 ? { ...task, title } : task)) }, ...rest] }
}

function fixture(): Workspace {
  const workspace = parseWorkspace(manyWorkspace(3, 8))
  workspace.projects[0].name = 'Året på Ærø 🚀 €'
  return workspace
}

describe('desktop saves', () => {
  it('sends the first save whole and each later one as a change to the last that succeeded', async () => {
    const host = changeHost()
    const storage = createDesktopStorage(host.bridge)
    const versions = ['Første æ', 'Anden €', 'Tredje 🚀', 'Fjerde ø'].reduce<Workspace[]>((list, title) => [...list, edited(list.at(-1) ?? fixture(), title)], [])
    await storage.save(savedText(versions[0]))
    await storage.save(savedText(versions[1]))
    host.failures.push('Disken er fuld')
    expect(await reason(storage.save(savedText(versions[2])))).toBe('Disken er fuld')
    await storage.save(savedText(versions[3]))

    const saves = host.saves()
    expect(saves.map((save) => save.form)).toEqual(['whole', 'change', 'change', 'change'])
    // The failed save is no base: the next change is against the one before it.
    expect(saves.map((save) => save.base)).toEqual([undefined, saves[0].serial, saves[1].serial, saves[1].serial])
    expect(host.held()?.text).toBe(JSON.stringify(versions[3]))
    const change = host.last('save_workspace').args.change as SentChange
    expect(Buffer.byteLength(change.text)).toBeLessThan(2 * Buffer.byteLength(JSON.stringify(versions[3].projects[0].tasks[1])))
  })

  it('sends the same save whole when the host holds no base, and changes against it afterwards', async () => {
    const host = changeHost()
    const storage = createDesktopStorage(host.bridge)
    const first = fixture()
    await storage.save(savedText(first))
    host.forget()
    const second = edited(first, 'Efter genstart')
    await expect(storage.save(savedText(second))).resolves.toBeUndefined()
    const third = edited(second, 'Videre')
    await storage.save(savedText(third))

    const saves = host.saves()
    expect(saves.map((save) => save.form)).toEqual(['whole', 'change', 'whole', 'change'])
    expect(saves[2].serial).toBe(saves[1].serial)
    expect(saves[3].base).toBe(saves[2].serial)
    expect(host.held()?.text).toBe(JSON.stringify(third))
  })

  it('rejects with the resend’s error when the whole text fails too, keeping the old base', async () => {
    const host = changeHost()
    const storage = createDesktopStorage(host.bridge)
    const first = fixture()
    await storage.save(savedText(first))
    const held = host.held()
    host.forget()
    host.failures.push('database is locked')
    expect(await reason(storage.save(savedText(edited(first, 'Ikke gemt'))))).toBe('database is locked')
    expect(host.saves().map((save) => save.form)).toEqual(['whole', 'change', 'whole'])
    // The next save is still a change against the last save that succeeded.
    await storage.save(savedText(edited(first, 'Gemt')))
    expect(host.saves().slice(3).map((save) => [save.form, save.base])).toEqual([['change', held!.serial], ['whole', undefined]])
  })

  it('sends a change as large as the workspace whole', async () => {
    const host = changeHost()
    const storage = createDesktopStorage(host.bridge)
    await storage.save(savedText(fixture()))
    const other = parseWorkspace(manyWorkspace(2, 5))
    await storage.save(savedText(other))
    expect(host.saves().map((save) => save.form)).toEqual(['whole', 'whole'])
    expect(host.held()?.text).toBe(JSON.stringify(other))
  })

  it('names every save with a serial of its own, unique across loads of the page', async () => {
    const serialsOfALoad = async () => {
      vi.resetModules()
      const fresh = await import('./storage')
      const host = changeHost()
      const storage = fresh.createDesktopStorage(host.bridge)
      const other = fresh.createDesktopStorage(host.bridge)
      for (const title of ['a', 'b', 'c']) {
        await storage.save(savedText(edited(fixture(), title)))
        await other.save(savedText(edited(fixture(), title)))
      }
      return host.saves().map((save) => save.serial)
    }
    const serials = [...(await serialsOfALoad()), ...(await serialsOfALoad())]
    for (const serial of serials) expect(serial).toMatch(/^[A-Za-z0-9_-]{1,64}$/)
    expect(new Set(serials).size).toBe(serials.length)
  })
})
