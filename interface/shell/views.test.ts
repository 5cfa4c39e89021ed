import { describe, expect, test } from 'vitest'
import { projectViews, viewComponent } from './views'
import { CalendarView } from '../views/CalendarView'
import { TaskListView } from '../views/TaskListView'

describe('projectViews', () => {
  test('lists the six views in order with their labels', () => {
    expect(projectViews.map((view) => [view.id, view.label])).toEqual([
      ['board', 'Procesboard'],
      ['overview', 'Overblik'],
      ['list', 'Opgaveliste'],
      ['timeline', 'Tidslinje'],
      ['calendar', 'Kalender'],
      ['work', 'Arbejdsflow'],
    ])
  })

  test.each([
    ['board', 'board'],
    ['list', TaskListView],
    ['calendar', CalendarView],
    ['gantt', CalendarView],
    ['', CalendarView],
  ])('view %j is shown by the expected component', (view, component) => {
    expect(viewComponent(view)).toBe(component)
  })
})
