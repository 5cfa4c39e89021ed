import { describe, expect, it } from 'vitest'
import { milestoneIcon } from './milestone-rules'

describe('milestoneIcon', () => {
  it.each([
    ['delivery', 'flag'],
    ['approval', 'star'],
    ['review', 'diamond'],
    ['start', 'diamond'],
    [null, 'diamond'],
  ] as const)('%s gives %s', (type, icon) => {
    expect(milestoneIcon(type)).toBe(icon)
  })
})
