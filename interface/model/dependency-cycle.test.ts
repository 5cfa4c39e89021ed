import { describe, expect, it } from 'vitest'
import { hasDependencyCycle } from './dependency-cycle'
import type { Dependency, DependencyType } from './schema'

const link = (source: string, target: string, type: DependencyType = 'depends', id = `${source}>${target}`): Dependency => ({
  id,
  source,
  target,
  type,
})

describe('hasDependencyCycle', () => {
  it.each<[string, Dependency[], boolean]>([
    ['no dependencies', [], false],
    ['two tasks depending on each other', [link('1', '2'), link('2', '1')], true],
    ['the same with one related', [link('1', '2'), link('2', '1', 'related')], false],
    ['blocks, depends, depends round three tasks', [link('1', '2', 'blocks'), link('2', '3'), link('3', '1')], true],
    ['a dependency on itself', [link('1', '1', 'blocks')], true],
    ['a related dependency on itself', [link('1', '1', 'related')], false],
    ['a diamond', [link('1', '2'), link('1', '3'), link('2', '4'), link('3', '4')], false],
    ['a loop reached only from a related start', [link('0', '1', 'related'), link('1', '2'), link('2', '1')], true],
    ['a loop behind a finished branch', [link('a', 'b'), link('c', 'b'), link('b', 'd'), link('d', 'e'), link('e', 'd')], true],
  ])('%s: %s', (_name, dependencies, expected) => {
    expect(hasDependencyCycle(dependencies)).toBe(expected)
  })

  it('walks a chain of 10,000 tasks without running out of stack', () => {
    const chain = Array.from({ length: 10_000 }, (_, i) => link(`t${i}`, `t${i + 1}`))
    expect(hasDependencyCycle(chain)).toBe(false)
    expect(hasDependencyCycle([...chain, link('t10000', 't0')])).toBe(true)
    expect(hasDependencyCycle([...chain].reverse())).toBe(false)
  })
})
