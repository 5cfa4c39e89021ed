import { describe, expect, test } from 'vitest'
import { createProject } from '../model/factories'
import type { Project } from '../model/schema'
import { followQueue, importReady, updateItem } from './import-queue'
import type { UploadItem } from './upload-item'

const item = (id: string, patch: Partial<UploadItem> = {}): UploadItem => ({ id, name: `${id}.json`, size: 10, type: '', status: 'uploading', progress: 0, ...patch })

describe('updateItem', () => {
  test('changes only the item with the id, and leaves a queue without it as it is', () => {
    const queue = [item('a'), item('b')]
    expect(updateItem(queue, 'b', { progress: 35 })).toEqual([item('a'), item('b', { progress: 35 })])
    expect(updateItem(queue, 'gone', { progress: 35 })).toBe(queue)
  })

  test('progress of two files read at once never overwrites the other', () => {
    let queue = [item('a'), item('b')]
    queue = updateItem(queue, 'a', { progress: 70 })
    queue = updateItem(queue, 'b', { status: 'success', progress: 100 })
    queue = updateItem(queue, 'a', { status: 'error', progress: 0, error: 'Filen indeholder ugyldig JSON' })
    expect(queue).toEqual([item('a', { status: 'error', progress: 0, error: 'Filen indeholder ugyldig JSON' }), item('b', { status: 'success', progress: 100 })])
  })
})

describe('followQueue', () => {
  // The widget built its list from what it last showed; the queue has moved on since.
  const shown = [item('a', { progress: 35 }), item('b'), item('c')]
  const newest = [item('a', { status: 'success', progress: 100 }), item('b', { progress: 70 }), item('c')]

  test.each<[string, UploadItem[], UploadItem[]]>([
    ['an added file keeps the newer content of the others', [...shown, item('d')], [...newest, item('d')]],
    ['a removed file goes, the others keep their newer content', [shown[0], shown[2]], [newest[0], newest[2]]],
    ['the widget sets the order', [shown[2], shown[0]], [newest[2], newest[0]]],
  ])('%s', (_, next, expected) => {
    expect(followQueue(newest, next)).toEqual(expected)
  })
})

describe('importReady', () => {
  const plan: Project = createProject('Plan', '2025-03-03', '2025-03-30')
  const parsed = new Map([
    ['a', plan],
    ['b', plan],
  ])
  test.each<[string, UploadItem[], boolean, boolean]>([
    ['every file passed', [item('a', { status: 'success' }), item('b', { status: 'success' })], false, true],
    ['an empty queue', [], false, false],
    ['a file still being read', [item('a', { status: 'success' }), item('b')], false, false],
    ['a failed file', [item('a', { status: 'success' }), item('b', { status: 'error' })], false, false],
    ['a success without a parsed project', [item('a', { status: 'success' }), item('x', { status: 'success' })], false, false],
    ['an import running', [item('a', { status: 'success' })], true, false],
  ])('%s', (_, queue, importing, ready) => {
    expect(importReady(queue, parsed, importing)).toBe(ready)
  })
})
