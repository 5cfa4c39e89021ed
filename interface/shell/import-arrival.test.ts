import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { scheduleImportArrival } from './import-arrival'

describe('scheduleImportArrival', () => {
  beforeEach(() => {
    vi.useFakeTimers()
  })
  afterEach(() => {
    vi.useRealTimers()
  })

  const record = () => {
    const log: string[] = []
    const steps = {
      open: (id: string) => log.push(`${Date.now()} open ${id}`),
      arrival: (on: boolean) => log.push(`${Date.now()} arrival ${on}`),
    }
    return { log, steps }
  }

  test.each([
    [true, ['200 open p1', '200 arrival true', '950 arrival false']],
    [false, ['0 open p1', '0 arrival true', '750 arrival false']],
  ])('animations %s', async (animations, expected) => {
    vi.setSystemTime(0)
    const { log, steps } = record()
    scheduleImportArrival('p1', animations, steps)
    await vi.advanceTimersByTimeAsync(2000)
    expect(log).toEqual(expected)
  })

  test('a cancel stops whatever has not run yet', async () => {
    vi.setSystemTime(0)
    const { log, steps } = record()
    const cancel = scheduleImportArrival('p1', true, steps)
    await vi.advanceTimersByTimeAsync(300)
    cancel()
    await vi.advanceTimersByTimeAsync(2000)
    expect(log).toEqual(['200 open p1', '200 arrival true'])
  })
})
