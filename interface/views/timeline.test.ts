import { describe, expect, test } from 'vitest'
import { addDays } from '../model/dates'
import { ganttMinWidth, timelineBar, timelineDays, timelineLabelDays } from './timeline'

const start = '2025-03-03'
const project = (n: number) => ({ start, end: addDays(start, n - 1) })
const task = (from: number, to: number) => ({ start: addDays(start, from), deadline: addDays(start, to) })

describe('timeline geometry', () => {
  test.each([
    // n, label days, minimum width, a bar's days → left and width in percent
    [1, [0], 900, task(0, 0), 0, 100],
    [10, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9], 900, task(2, 4), 20, 30],
    [30, [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28], 1340, task(3, 3), 10, 100 / 30],
    [100, [0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95], 3860, task(0, 99), 0, 100],
  ])('a project of %i days', (n, labels, width, bar, left, barWidth) => {
    expect(timelineDays(project(n))).toBe(n)
    expect(timelineLabelDays(n)).toEqual(labels)
    expect(ganttMinWidth(n)).toBe(width)
    const geometry = timelineBar(project(n), bar)
    expect(geometry.left).toBeCloseTo(left, 10)
    expect(geometry.width).toBeCloseTo(barWidth, 10)
  })
})
