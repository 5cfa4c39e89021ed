import { describe, expect, it } from 'vitest'
import { z } from 'zod'
import { newId } from './ids'
import { checkWorkspace, parsePaths, parseProjectFile, parseWorkspace } from './schema'

// Fixture builders: plain JSON as it is stored, valid unless a test changes it.
type Json = Record<string, unknown>
type Mutate<T = Json> = (value: T) => void

const settings = (): Json => ({
  theme: 'system',
  animations: true,
  backupRetention: 20,
  backupDirectory: '',
  firstDay: 'monday',
  workweek: [1, 2, 3, 4, 5],
  dateFormat: 'da-DK',
  pngScale: 2,
  pdfSize: 'a3',
  defaultZoom: 1,
  onboarded: false,
  workSort: 'priority',
  userName: 'Ann',
  sidebarCollapsed: true,
  sidebarProjectsExpanded: false,
  sidebarBoardExpanded: false,
  uiScale: 1.25,
  taskPalette: 'vivid',
})

const phase = (id: string, overrides: Json = {}): Json => ({
  id,
  name: `Fase ${id}`,
  description: '',
  color: '#87828E',
  height: 254,
  collapsed: false,
  locked: false,
  start: null,
  end: '2024-03-01',
  ...overrides,
})

const task = (id: string, overrides: Json = {}): Json => ({
  id,
  title: `Opgave ${id}`,
  description: '',
  phaseId: 'ph1',
  color: 'yellow',
  colorMode: 'phase',
  plannedPlaceholder: { height: 120 },
  status: 'todo',
  priority: 'normal',
  start: '2024-02-01',
  deadline: '2024-02-03',
  y: 28,
  xOffset: 0,
  stackDetached: false,
  stackOrder: 1,
  width: 218,
  height: 156,
  locked: false,
  tags: ['analyse'],
  estimate: 4,
  actual: 0,
  checklist: [{ id: `${id}-c`, title: 'Punkt', done: false }],
  notes: '',
  links: ['https://example.org'],
  created: '2024-01-01T00:00:00.000Z',
  completedAt: null,
  ...overrides,
})

const project = (overrides: Json = {}): Json => ({
  id: 'p1',
  name: 'Projekt',
  description: '',
  start: '2024-01-01',
  end: '2024-12-31',
  color: '#87828e',
  favorite: false,
  colorKey: 'blue',
  folderId: 'f1',
  archived: false,
  created: '2024-01-01T00:00:00.000Z',
  lastOpened: '2024-01-02T00:00:00.000Z',
  phases: [phase('ph1'), phase('ph2')],
  tasks: [task('t1'), task('t2', { phaseId: 'ph2' }), task('t3', { status: 'completed', completedAt: '2024-02-05T10:00:00.000Z' })],
  dependencies: [{ id: 'd1', source: 't1', target: 't2', type: 'depends' }],
  milestones: [
    { id: 'm1', name: '', date: '2024-06-01', color: '#abcdef', description: '', icon: 'flag', type: 'review', locked: true },
  ],
  board: {
    dayWidth: 120,
    stackCards: true,
    resolution: 'week',
    grid: true,
    snap: true,
    weekends: true,
    weekNumbers: true,
    hideCompleted: false,
    minimap: true,
    viewport: { x: -10, y: 0, zoom: 1 },
    presets: [{ name: 'Mine', phase: '', status: 'todo', priority: '', tag: '', overdue: false, dateFrom: 'x', dateTo: '' }],
  },
  ...overrides,
})

const workspace = (overrides: Json = {}): Json => ({
  schemaVersion: 1,
  projects: [project()],
  folders: [{ id: 'f1', name: 'Mappe', color: '#ab83b4' }],
  settings: settings(),
  ...overrides,
})

const withProject = (mutate: Mutate): Json => {
  const p = project()
  mutate(p)
  return workspace({ projects: [p] })
}
const tasksOf = (p: Json) => p.tasks as Json[]

function issuesOf(run: () => unknown): z.core.$ZodIssue[] {
  try {
    run()
  } catch (error) {
    expect(error).toBeInstanceOf(z.ZodError)
    return (error as z.ZodError).issues
  }
  throw new Error('the parse succeeded')
}

const rule = (message: string, path: (string | number)[] = ['projects', 0]) => ({ code: 'custom', path, message })

describe('parseWorkspace', () => {
  it('accepts the fixture and returns a new tree', () => {
    const input = workspace()
    const before = JSON.stringify(input)
    const result = parseWorkspace(input)
    expect(result).toEqual(input)
    expect(result).not.toBe(input)
    expect(result.projects[0].tasks[0]).not.toBe(tasksOf((input.projects as Json[])[0])[0])
    expect(JSON.stringify(input)).toBe(before)
  })

  it('throws an error whose text is exactly the issue list as indented JSON', () => {
    let caught: unknown
    try {
      parseWorkspace(workspace({ schemaVersion: 2 }))
    } catch (error) {
      caught = error
    }
    const error = caught as z.ZodError
    const expected = JSON.stringify(
      [{ code: 'invalid_value', values: [1], path: ['schemaVersion'], message: 'Invalid input: expected 1' }],
      null,
      2,
    )
    expect(error.message).toBe(expected)
    expect(String(error)).toBe(expected)
  })

  describe('integrity rules', () => {
    it.each<[string, Mutate, object[]]>([
      ['end before start', (p) => Object.assign(p, { end: '2023-12-31', tasks: [], dependencies: [] }), [rule('Projektperioden skal være 0–3650 dage')]],
      [
        'a period of 3651 days',
        (p) => {
          p.end = '2033-12-30'
          p.tasks = []
          p.dependencies = []
        },
        [rule('Projektperioden skal være 0–3650 dage')],
      ],
      ['two phases with one id', (p) => (p.phases = [phase('ph1'), phase('ph1'), phase('ph2')]), [rule('Duplikerede ID’er')]],
      [
        'duplicate phases and tasks at once, reported once',
        (p) => {
          p.phases = [phase('ph1'), phase('ph1'), phase('ph2')]
          tasksOf(p)[1].id = 't1'
          p.dependencies = []
        },
        [rule('Duplikerede ID’er')],
      ],
      ['a task in an unknown phase', (p) => (tasksOf(p)[0].phaseId = 'nope'), [rule('Opgave henviser til ukendt fase')]],
      ['a deadline before the start', (p) => (tasksOf(p)[0].deadline = '2024-01-31'), [rule('Deadline før start')]],
      ['a task one day past the end', (p) => (tasksOf(p)[0].deadline = '2025-01-01'), [rule('Opgave uden for projektperioden')]],
      ['a task before the start', (p) => (tasksOf(p)[0].start = '2023-12-31'), [rule('Opgave uden for projektperioden')]],
      ['completed with empty completedAt', (p) => (tasksOf(p)[2].completedAt = ''), [rule('Ugyldig completion')]],
      ['completed without completedAt', (p) => (tasksOf(p)[2].completedAt = null), [rule('Ugyldig completion')]],
      ['todo with a completion instant', (p) => (tasksOf(p)[0].completedAt = '2024-02-05T10:00:00.000Z'), [rule('Ugyldig completion')]],
      ['a dependency to itself', (p) => (p.dependencies = [{ id: 'd1', source: 't1', target: 't1', type: 'related' }]), [rule('Ugyldig forbindelse')]],
      ['a dependency on an unknown task', (p) => (p.dependencies = [{ id: 'd1', source: 't1', target: 'x', type: 'depends' }]), [rule('Ugyldig forbindelse')]],
      [
        'a reused dependency id',
        (p) =>
          (p.dependencies = [
            { id: 'd1', source: 't1', target: 't2', type: 'depends' },
            { id: 'd1', source: 't2', target: 't3', type: 'depends' },
          ]),
        [rule('Ugyldig forbindelse')],
      ],
      [
        'a loop of blocks and depends',
        (p) =>
          (p.dependencies = [
            { id: 'd1', source: 't1', target: 't2', type: 'blocks' },
            { id: 'd2', source: 't2', target: 't1', type: 'depends' },
          ]),
        [rule('Cirkulære afhængigheder')],
      ],
      [
        'several rules, in rule order and task order',
        (p) => {
          p.end = '2024-02-02'
          tasksOf(p)[0].phaseId = 'nope'
          tasksOf(p)[0].deadline = '2024-01-15'
          tasksOf(p)[1].completedAt = 'nu'
          p.dependencies = [{ id: 'd1', source: 't1', target: 't1', type: 'depends' }]
        },
        [
          rule('Opgave henviser til ukendt fase'),
          rule('Deadline før start'),
          rule('Opgave uden for projektperioden'),
          rule('Ugyldig completion'),
          rule('Opgave uden for projektperioden'),
          rule('Ugyldig forbindelse'),
          rule('Cirkulære afhængigheder'),
        ],
      ],
    ])('%s', (_name, mutate, expected) => {
      expect(issuesOf(() => parseWorkspace(withProject(mutate)))).toEqual(expected)
    })

    it('reports two projects with one id as a workspace issue with an empty path', () => {
      const issues = issuesOf(() => parseWorkspace(workspace({ projects: [project(), project({ name: 'B' })] })))
      expect(issues).toEqual([rule('Duplikerede projekter', [])])
    })

    it.each<[string, Mutate]>([
      ['end equal to start', (p) => Object.assign(p, { start: '2024-02-01', end: '2024-02-03', milestones: [] })],
      ['a period of exactly 3650 days', (p) => (p.end = '2033-12-29')],
      ['a task on the last day', (p) => Object.assign(tasksOf(p)[0], { start: '2024-12-31', deadline: '2024-12-31' })],
      ['a phase and a task sharing an id', (p) => (tasksOf(p)[2].id = 'ph2')],
      [
        'a loop of related dependencies only',
        (p) =>
          (p.dependencies = [
            { id: 'd1', source: 't1', target: 't2', type: 'related' },
            { id: 'd2', source: 't2', target: 't1', type: 'related' },
          ]),
      ],
      [
        'two dependencies with the same ends',
        (p) =>
          (p.dependencies = [
            { id: 'd1', source: 't1', target: 't2', type: 'depends' },
            { id: 'd2', source: 't1', target: 't2', type: 'blocks' },
          ]),
      ],
      ['milestones and checklist items with repeated ids', (p) => (tasksOf(p)[1].checklist = tasksOf(p)[0].checklist)],
    ])('passes %s', (_name, mutate) => {
      expect(() => parseWorkspace(withProject(mutate))).not.toThrow()
    })

    it('skips the rules after a type, enumeration or integer failure, but not after a length failure', () => {
      const notWhole = issuesOf(() =>
        parseWorkspace(
          withProject((p) => {
            tasksOf(p)[0].stackOrder = 1.5
            tasksOf(p)[1].deadline = '2025-06-01'
          }),
        ),
      )
      expect(notWhole.map((issue) => issue.code)).toEqual(['invalid_type'])
      expect(notWhole[0].path).toEqual(['projects', 0, 'tasks', 0, 'stackOrder'])

      const wrongEnum = issuesOf(() => parseWorkspace(workspace({ projects: [project(), project({ colorKey: 'red' })] })))
      expect(wrongEnum.map((issue) => issue.code)).toEqual(['invalid_value'])

      const emptyTitle = issuesOf(() =>
        parseWorkspace(
          withProject((p) => {
            tasksOf(p)[0].title = ''
            tasksOf(p)[1].deadline = '2025-06-01'
          }),
        ),
      )
      expect(emptyTitle).toEqual([
        expect.objectContaining({ code: 'too_small', path: ['projects', 0, 'tasks', 0, 'title'] }),
        rule('Opgave uden for projektperioden'),
      ])

      const badDay = issuesOf(() => parseWorkspace(withProject((p) => (tasksOf(p)[0].start = '2024-1-1'))))
      expect(badDay.map((issue) => [issue.code, issue.message])).toEqual([
        ['invalid_format', 'Invalid string: must match pattern /^\\d{4}-\\d{2}-\\d{2}$/'],
        ['custom', 'Ugyldig dato'],
        ['custom', 'Deadline før start'],
      ])
    })
  })

  describe('normalisation', () => {
    // A document written before the newer keys existed, with keys in another order and keys of its own.
    function oldDocument(): Json {
      const p = project()
      const t = tasksOf(p)[0]
      for (const key of ['colorMode', 'plannedPlaceholder', 'xOffset', 'stackDetached', 'stackOrder']) delete t[key]
      t.legacy = true
      const m = (p.milestones as Json[])[0]
      delete m.type
      delete m.locked
      const board = p.board as Json
      for (const key of ['stackCards', 'dayWidth', 'viewport']) delete board[key]
      delete p.colorKey
      delete p.folderId
      const s = settings()
      for (const key of ['workSort', 'userName', 'sidebarCollapsed', 'sidebarProjectsExpanded', 'sidebarBoardExpanded', 'uiScale', 'taskPalette']) {
        delete s[key]
      }
      const reversed = (record: Json) => Object.fromEntries(Object.entries(record).reverse())
      return {
        settings: reversed(s),
        extra: { anything: 1 },
        projects: [reversed(p)],
        schemaVersion: 1,
      }
    }

    it('fills defaults, drops unknown keys and lists keys in table order', () => {
      const result = parseWorkspace(oldDocument())
      const p = result.projects[0]
      expect(Object.keys(result)).toEqual(['schemaVersion', 'projects', 'folders', 'settings'])
      expect(result.folders).toEqual([])
      expect(Object.keys(p)).toEqual(Object.keys(project()))
      expect([p.colorKey, p.folderId]).toEqual([null, null])
      expect(p.tasks[0]).toMatchObject({ colorMode: 'custom', plannedPlaceholder: null, xOffset: 0, stackDetached: false, stackOrder: null })
      expect(Object.keys(p.tasks[0])).toEqual(Object.keys(task('t')))
      expect(p.milestones[0]).toMatchObject({ type: null, locked: false })
      expect(p.board.stackCards).toBe(false)
      expect('dayWidth' in p.board || 'viewport' in p.board).toBe(false)
      expect(result.settings).toMatchObject({
        workSort: 'date',
        userName: '',
        sidebarCollapsed: false,
        sidebarProjectsExpanded: true,
        sidebarBoardExpanded: true,
        uiScale: 1,
        taskPalette: 'balanced',
      })
      expect(Object.keys(result.settings)).toEqual(Object.keys(settings()))
    })

    it('gives the same text when the result is parsed again', () => {
      const once = JSON.stringify(parseWorkspace(oldDocument()))
      expect(JSON.stringify(parseWorkspace(JSON.parse(once)))).toBe(once)
    })

    it('gives a folder without colour the default colour', () => {
      const result = parseWorkspace(workspace({ folders: [{ id: 'f', name: 'Mappe' }] }))
      expect(result.folders[0].color).toBe('#ab83b4')
    })

    it.each([
      ['  Ann Berg  ', 'Ann Berg'],
      [`${'a'.repeat(60)}   `, 'a'.repeat(60)],
      [`\t${'😀'.repeat(60)}\n`, '😀'.repeat(60)],
    ])('trims the user name %j', (userName, stored) => {
      expect(parseWorkspace(workspace({ settings: { ...settings(), userName } })).settings.userName).toBe(stored)
    })
  })

  describe('field limits', () => {
    const settingsWith = (overrides: Json) => workspace({ settings: { ...settings(), ...overrides } })
    it.each<[string, Json, string, (string | number)[]]>([
      ['schemaVersion 2', workspace({ schemaVersion: 2 }), 'invalid_value', ['schemaVersion']],
      ['a root that is not an object', 5 as unknown as Json, 'invalid_type', []],
      ['projects missing', workspace({ projects: undefined }), 'invalid_type', ['projects']],
      ['pngScale 3', settingsWith({ pngScale: 3 }), 'invalid_value', ['settings', 'pngScale']],
      ['backupRetention 1', settingsWith({ backupRetention: 1 }), 'too_small', ['settings', 'backupRetention']],
      ['backupRetention 101', settingsWith({ backupRetention: 101 }), 'too_big', ['settings', 'backupRetention']],
      ['backupRetention 2.5', settingsWith({ backupRetention: 2.5 }), 'invalid_type', ['settings', 'backupRetention']],
      ['an empty workweek', settingsWith({ workweek: [] }), 'too_small', ['settings', 'workweek']],
      ['workweek [7]', settingsWith({ workweek: [7] }), 'too_big', ['settings', 'workweek', 0]],
      ['a user name of 61 characters', settingsWith({ userName: ` ${'a'.repeat(61)} ` }), 'too_big', ['settings', 'userName']],
      ['an infinite zoom', settingsWith({ defaultZoom: Infinity }), 'invalid_type', ['settings', 'defaultZoom']],
      ['NaN as y', withProject((p) => (tasksOf(p)[0].y = NaN)), 'invalid_type', ['projects', 0, 'tasks', 0, 'y']],
      ['a phase colour without #', withProject((p) => ((p.phases as Json[])[0].color = '87828e')), 'invalid_format', ['projects', 0, 'phases', 0, 'color']],
      ['a folder colour of three digits', workspace({ folders: [{ id: 'f', name: 'M', color: '#abc' }] }), 'invalid_format', ['folders', 0, 'color']],
      ['a viewport zoom of 5', withProject((p) => ((p.board as Json).viewport = { x: 0, y: 0, zoom: 5 })), 'too_big', ['projects', 0, 'board', 'viewport', 'zoom']],
      ['a missing task title', withProject((p) => delete tasksOf(p)[0].title), 'invalid_type', ['projects', 0, 'tasks', 0, 'title']],
    ])('rejects %s', (_name, input, code, path) => {
      const issues = issuesOf(() => parseWorkspace(input))
      expect(issues[0]).toMatchObject({ code, path })
    })

    it('reports every failing field, in table order and list order', () => {
      const issues = issuesOf(() =>
        parseWorkspace(
          workspace({
            settings: { ...settings(), theme: 'blue', workweek: [1, 9, 8] },
            folders: [{ id: 'f', name: '' }],
          }),
        ),
      )
      expect(issues.map((issue) => issue.path.join('.'))).toEqual(['folders.0.name', 'settings.theme', 'settings.workweek.1', 'settings.workweek.2'])
    })

    it('uses the library message for a missing text', () => {
      const [issue] = issuesOf(() => parseWorkspace(withProject((p) => delete p.name)))
      expect(issue).toEqual({
        expected: 'string',
        code: 'invalid_type',
        path: ['projects', 0, 'name'],
        message: 'Invalid input: expected string, received undefined',
      })
    })
  })

  describe('text limits count code points', () => {
    const tooBig = (maximum: number, path: (string | number)[]) => ({
      origin: 'string',
      code: 'too_big',
      maximum,
      inclusive: true,
      path,
      message: `Too big: expected string to have <=${maximum} characters`,
    })

    const title = ['projects', 0, 'tasks', 0, 'title']
    const name = ['projects', 0, 'name']
    const tag = ['projects', 0, 'tasks', 0, 'tags', 0]
    it.each<[string, Mutate, object[]]>([
      ['500 emoji in a title pass', (p) => (tasksOf(p)[0].title = '😀'.repeat(500)), []],
      ['501 emoji in a title fail', (p) => (tasksOf(p)[0].title = '😀'.repeat(501)), [tooBig(500, title)]],
      ['500 symbols outside the BMP in a name pass', (p) => (p.name = '𝄞'.repeat(500)), []],
      ['one more character in a name fails', (p) => (p.name = `${'𝄞'.repeat(500)}a`), [tooBig(500, name)]],
      ['100 emoji in a tag pass', (p) => (tasksOf(p)[0].tags = ['😀'.repeat(100)]), []],
      ['101 letters in a tag fail', (p) => (tasksOf(p)[0].tags = ['a'.repeat(101)]), [tooBig(100, tag)]],
      ['100 lone surrogates in a tag pass', (p) => (tasksOf(p)[0].tags = ['\ud83d'.repeat(100)]), []],
    ])('%s', (_name, mutate, expected) => {
      const input = withProject(mutate)
      if (expected.length === 0) {
        expect(() => parseWorkspace(input)).not.toThrow()
        return
      }
      const issues = issuesOf(() => parseWorkspace(input))
      expect(issues).toEqual(expected)
      expect(Object.keys(issues[0])).toEqual(['origin', 'code', 'maximum', 'inclusive', 'path', 'message'])
    })

    it('limits folder names and descriptions too', () => {
      const issues = issuesOf(() =>
        parseWorkspace(
          workspace({
            projects: [project({ tasks: [task('t1', { description: '😀'.repeat(100_001) })], dependencies: [] })],
            folders: [{ id: 'f', name: '😀'.repeat(101) }],
          }),
        ),
      )
      expect(issues).toEqual([
        tooBig(100_000, ['projects', 0, 'tasks', 0, 'description']),
        tooBig(100, ['folders', 0, 'name']),
      ])
    })
  })

  describe('day strings', () => {
    const pattern = {
      origin: 'string',
      code: 'invalid_format',
      format: 'regex',
      pattern: '/^\\d{4}-\\d{2}-\\d{2}$/',
      path: ['projects', 0, 'milestones', 0, 'date'],
      message: 'Invalid string: must match pattern /^\\d{4}-\\d{2}-\\d{2}$/',
    }
    const invalidDay = rule('Ugyldig dato', ['projects', 0, 'milestones', 0, 'date'])
    it.each<[string, object[]]>([
      ['2024-02-29', []],
      ['0000-01-01', []],
      ['9999-12-31', []],
      ['2000-02-29', []],
      ['2023-02-29', [invalidDay]],
      ['1900-02-29', [invalidDay]],
      ['2024-02-30', [invalidDay]],
      ['2024-13-01', [invalidDay]],
      ['2024-00-10', [invalidDay]],
      ['2024-1-1', [pattern, invalidDay]],
      ['2024/01/01', [pattern, invalidDay]],
      ['2024-01-01 ', [pattern, invalidDay]],
      ['２０２４-01-01', [pattern, invalidDay]],
      ['2024-0a-01', [pattern, invalidDay]],
      ['2024-01-01\n', [pattern, invalidDay]],
    ])('%j', (date, expected) => {
      const input = withProject((p) => ((p.milestones as Json[])[0].date = date))
      if (expected.length === 0) expect(parseWorkspace(input).projects[0].milestones[0].date).toBe(date)
      else expect(issuesOf(() => parseWorkspace(input))).toEqual(expected)
    })

    it('checks nullable phase dates when they are set', () => {
      const issues = issuesOf(() => parseWorkspace(withProject((p) => ((p.phases as Json[])[0].start = '2024-02-31'))))
      expect(issues).toEqual([rule('Ugyldig dato', ['projects', 0, 'phases', 0, 'start'])])
    })
  })
})

describe('parseProjectFile', () => {
  const file = (overrides: Json = {}) => ({ schemaVersion: 1, format: 'vestrand-project', project: project(), exportedBy: 'x', ...overrides })

  it('returns only the normalised project', () => {
    expect(parseProjectFile(file())).toEqual(project())
  })

  it('leads rule issues to the project and checks the envelope', () => {
    const p = project()
    tasksOf(p)[0].phaseId = 'nope'
    expect(issuesOf(() => parseProjectFile(file({ project: p })))).toEqual([rule('Opgave henviser til ukendt fase', ['project'])])
    const issues = issuesOf(() => parseProjectFile(file({ schemaVersion: 2, format: 'other' })))
    expect(issues.map((issue) => [issue.code, issue.path.join('.')])).toEqual([
      ['invalid_value', 'schemaVersion'],
      ['invalid_value', 'format'],
    ])
  })
})

describe('newId', () => {
  it('gives distinct version 4 UUIDs', () => {
    const ids = new Set(Array.from({ length: 50 }, () => newId()))
    expect(ids.size).toBe(50)
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
  })
})

describe('fast path', () => {
  // Every leaf and record of the fixture, changed in ways that cross type, limit, default and key rules.
  const replacements: unknown[] = [
    ...[undefined, null, true, [], {}],
    ...['', 'x', ' padded ', '#ABCDEF', '2024-02-30', '😀'.repeat(61), 'a'.repeat(501)],
    ...[0, -1, 1.5, 2, 7, 50, 130, 1e7, Infinity],
  ]

  // Copies only the records on the path, as an edit does; the rest stays shared with the root.
  function pathCopy(root: Json, path: (string | number)[]): Json {
    const copy = { ...root }
    let parent: Json = copy
    for (const key of path.slice(0, -1)) {
      const child = parent[key] as Json
      parent[key] = Array.isArray(child) ? [...child] : { ...child }
      parent = parent[key] as Json
    }
    return copy
  }

  function* variants(root: Json, shared = false): Generator<[string, Json]> {
    function* walk(value: unknown, path: (string | number)[]): Generator<(string | number)[]> {
      yield path
      if (Array.isArray(value)) for (let i = 0; i < value.length; i += 1) yield* walk(value[i], [...path, i])
      else if (typeof value === 'object' && value !== null) for (const key of Object.keys(value)) yield* walk((value as Json)[key], [...path, key])
    }
    for (const path of walk(root, [])) {
      if (path.length === 0) continue
      for (const replacement of [...replacements, 'delete', 'extra key']) {
        const copy = shared ? pathCopy(root, path) : structuredClone(root)
        const parent = path.slice(0, -1).reduce<Json>((record, key) => record[key] as Json, copy)
        const key = path[path.length - 1]
        if (replacement === 'delete') delete parent[key]
        else if (replacement === 'extra key') {
          if (typeof parent[key] !== 'object' || parent[key] === null) continue
          if (shared) parent[key] = Array.isArray(parent[key]) ? [...(parent[key] as unknown[])] : { ...(parent[key] as Json) }
          ;(parent[key] as Json).unknownKey = 1
        } else parent[key] = replacement
        yield [`${path.join('.')} = ${String(replacement)}`, copy]
      }
    }
  }

  const compare = (kind: 'workspace' | 'projectFile', input: unknown) => {
    let expected: unknown
    let failed = false
    try {
      expected = parsePaths.zod(kind, input)
    } catch {
      failed = true
    }
    const fast = parsePaths.fast(kind, input)
    if (failed) return fast === null
    if (fast === null || JSON.stringify(fast) !== JSON.stringify(expected)) return false
    expect(fast).toStrictEqual(expected)
    return true
  }

  it('accepts a valid workspace without zod', () => {
    expect(parsePaths.fast('workspace', workspace())).not.toBeNull()
    expect(parsePaths.fast('projectFile', { schemaVersion: 1, format: 'vestrand-project', project: project() })).not.toBeNull()
  })

  it('agrees with zod on every changed field', () => {
    const small = workspace({
      projects: [project({ tasks: [task('t1'), task('t2', { status: 'completed', completedAt: 'nu' })], dependencies: [] })],
    })
    const disagreements: string[] = []
    for (const [name, input] of variants(small)) if (!compare('workspace', input)) disagreements.push(name)
    for (const [name, input] of variants({ schemaVersion: 1, format: 'vestrand-project', project: project({ phases: [phase('ph1')], tasks: [], dependencies: [] }) })) {
      if (!compare('projectFile', input)) disagreements.push(name)
    }
    expect(disagreements).toEqual([])
  })

  it('keeps a present but undefined optional key as zod does', () => {
    const input = withProject((p) => ((p.board as Json).dayWidth = undefined))
    expect(compare('workspace', input)).toBe(true)
    expect('dayWidth' in parseWorkspace(input).projects[0].board).toBe(true)
  })

  describe('accept check', () => {
    const passes = (input: unknown) => {
      try {
        parsePaths.zod('workspace', input)
        return true
      } catch {
        return false
      }
    }
    const zodText = (input: unknown) => {
      try {
        parsePaths.zod('workspace', input)
      } catch (error) {
        return String(error)
      }
      throw new Error('zod passed it')
    }

    const base = () =>
      workspace({
        projects: [
          project({ tasks: [task('t1'), task('t2', { status: 'completed', completedAt: 'nu' })] }),
          project({ id: 'p2', phases: [phase('ph1')], tasks: [task('t1')], dependencies: [] }),
        ],
      })

    it('agrees with zod on every changed field, checked whole and as an edit of a valid workspace', () => {
      const valid = base()
      checkWorkspace(valid)
      const disagreements: string[] = []
      for (const [name, input] of variants(valid, true)) {
        const expected = passes(input)
        if (parsePaths.check(input) !== expected) disagreements.push(`whole: ${name}`)
        if (parsePaths.check(input, valid) !== expected) disagreements.push(`edit: ${name}`)
      }
      expect(disagreements).toEqual([])
    })

    // Edits whose fault lies in a rule over records the edit did not touch.
    const projectAt = (w: Json, index: number) => (w.projects as Json[])[index]
    const withEditedProject = (w: Json, index: number, edit: (p: Json) => Json): Json => ({
      ...w,
      projects: (w.projects as Json[]).map((p, at) => (at === index ? edit(p) : p)),
    })
    it.each<[string, (w: Json) => Json, boolean]>([
      ['a project takes the id of another', (w) => withEditedProject(w, 1, (p) => ({ ...p, id: 'p1' })), false],
      ['a phase that tasks lie in is removed', (w) => withEditedProject(w, 0, (p) => ({ ...p, phases: (p.phases as Json[]).slice(1) })), false],
      ['a task that a dependency names is removed', (w) => withEditedProject(w, 0, (p) => ({ ...p, tasks: tasksOf(p).slice(1) })), false],
      [
        'a dependency closes a loop',
        (w) => withEditedProject(w, 0, (p) => ({ ...p, dependencies: [...(p.dependencies as Json[]), { id: 'd2', source: 't2', target: 't1', type: 'blocks' }] })),
        false,
      ],
      ['the project starts after its first task', (w) => withEditedProject(w, 0, (p) => ({ ...p, start: '2024-02-02' })), false],
      ['a second project keeps a task id the first one uses', (w) => withEditedProject(w, 1, (p) => ({ ...p, name: 'Andet' })), true],
      ['only lastOpened changes', (w) => withEditedProject(w, 0, (p) => ({ ...p, lastOpened: '2025-01-01T00:00:00.000Z' })), true],
      ['the projects change places', (w) => ({ ...w, projects: [projectAt(w, 1), projectAt(w, 0)] }), true],
      ['the tasks change places', (w) => withEditedProject(w, 0, (p) => ({ ...p, tasks: [...tasksOf(p)].reverse() })), true],
      ['a project is removed', (w) => ({ ...w, projects: [projectAt(w, 1)] }), true],
    ])('%s: as an edit it passes only where zod passes it (%s)', (_label, edit, expected) => {
      const valid = base()
      checkWorkspace(valid)
      const next = edit(valid)
      expect(passes(next)).toBe(expected)
      expect(parsePaths.check(next, valid)).toBe(expected)
      if (expected) expect(() => checkWorkspace(next, valid)).not.toThrow()
      else expect(() => checkWorkspace(next, valid)).toThrow(zodText(next))
    })

    it('takes no unchecked workspace as proof: a fault in a record the edit left alone is still found', () => {
      const unchecked = base()
      ;(tasksOf(projectAt(unchecked, 1))[0] as Json).title = ''
      const next = withEditedProject(unchecked, 0, (p) => ({ ...p, name: 'Nyt navn' }))
      expect(parsePaths.check(next, unchecked)).toBe(false)
      expect(() => checkWorkspace(next, unchecked)).toThrow(zodText(next))
    })

    it('takes a parsed workspace as proof for edits of it', () => {
      const parsed = parseWorkspace(base()) as unknown as Json
      const next = withEditedProject(parsed, 0, (p) => ({ ...p, name: 'Nyt navn' }))
      expect(parsePaths.check(next, parsed)).toBe(true)
    })
  })
})
