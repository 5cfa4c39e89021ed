import { describe, expect, it } from 'vitest'
import type { Milestone } from '../model/schema'
import { milestoneIcon, reorderMilestones } from './milestone-rules'

const list = (...ids: string[]) => ids.map((id) => ({ id }) as Milestone)
const ids = (milestones: Milestone[]) => milestones.map((milestone) => milestone.id).join('')

describe('reorderMilestones', () => {
  it.each([
    ['W dropped on Y lands after it', 'W', 2, 'XYWZ'],
    ['Z dropped on X lands before it', 'Z', 1, 'WZXY'],
    ['the first moved up stays', 'W', -1, 'WXYZ'],
    ['the last moved down stays', 'Z', 4, 'WXYZ'],
    ['far past the end clamps to the end', 'X', 99, 'WYZX'],
    ['one down', 'X', 2, 'WYXZ'],
  ])('%s', (_, id, index, order) => {
    const milestones = list('W', 'X', 'Y', 'Z')
    expect(reorderMilestones(milestones, id, index)).toBe(true)
    expect(ids(milestones)).toBe(order)
  })

  it('changes nothing for an unknown id', () => {
    const milestones = list('W', 'X')
    expect(reorderMilestones(milestones, '', 0)).toBe(false)
    expect(ids(milestones)).toBe('WX')
  })
})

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
