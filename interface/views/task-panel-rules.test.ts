import { describe, expect, it } from 'vitest'
import { createDefaultWorkspace } from '../model/factories'
import { hoursValue, isWebLink, parseTags, sameTags, shownSaveFailure, tagsText, taskPanelOpen } from './task-panel-rules'

describe('parseTags', () => {
  it.each([
    ['two tags pasted with two spaces', 'design,  bygning', ['design', 'bygning']],
    ['white space at the end stays part of the tag', ' a ,b ', ['a ', 'b ']],
    ['a comma typed at the end', 'a,', ['a']],
    ['commas only', ',,, ,', []],
    ['the empty text', '', []],
    ['a piece of spaces only', 'a,   ,b', ['a', 'b']],
    ['no comma', 'one tag with spaces', ['one tag with spaces']],
  ])('%s', (_, text, tags) => {
    expect(parseTags(text)).toEqual(tags)
  })

  it('reads back what the field shows for a list', () => {
    const tags = ['design', 'bygning ', 'tag']
    expect(sameTags(parseTags(tagsText(tags)), tags)).toBe(true)
    expect(tagsText(['a', 'b'])).toBe('a, b')
  })
})

describe('isWebLink', () => {
  it.each([
    ['https://example.org', true],
    ['http://example.org', true],
    ['HTTPS://EXAMPLE.ORG', true],
    ['HtTp://x', true],
    ['https://', true],
    [' https://example.org', false],
    ['example.org', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['ftp://example.org', false],
    ['https:/example.org', false],
    ['', false],
  ])('%j is %s', (text, expected) => {
    expect(isWebLink(text)).toBe(expected)
  })
})

describe('hoursValue', () => {
  it.each([
    ['', 0],
    ['0', 0],
    ['1.5', 1.5],
    ['-3', 0],
    ['-0.5', 0],
    ['12', 12],
  ])('%j gives %s', (text, hours) => {
    expect(hoursValue(text)).toBe(hours)
  })
})

describe('shownSaveFailure', () => {
  it.each([
    ['saves succeed', 'saved', '', null],
    ['a save is under way after successes', 'saving', '', null],
    ['the latest save failed', 'error', 'database is locked', 'database is locked'],
    ['a save is under way with an old failure’s text left', 'saving', 'database is locked', null],
  ] as const)('%s', (_, saveStatus, error, shown) => {
    expect(shownSaveFailure({ saveStatus, error })).toBe(shown)
  })
})

describe('taskPanelOpen', () => {
  const workspace = createDefaultWorkspace()
  const project = workspace.projects[0]
  const task = project.tasks[0].id
  it.each([
    ['a task of the open project', project.id, task, true],
    ['no task open', project.id, null, false],
    ['a task the open project no longer holds', project.id, 'gone', false],
    ['no project open', null, task, false],
  ] as const)('%s', (_, projectId, taskId, open) => {
    expect(taskPanelOpen({ workspace, projectId, taskId })).toBe(open)
  })
})
