import { describe, expect, it } from 'vitest'
import { createDefaultWorkspace } from './factories'
import {
  assertReadable,
  assertStorable,
  loneSurrogateMessage,
  maxWorkspaceBytes,
  StoredTextError,
  storedTextIssues,
  tooLargeMessage,
  utf8Length,
} from './stored-text'

describe('utf8Length', () => {
  it.each(['', 'plain', 'æøå', '€ and ✓', '😀 pairs 𝄞', 'mixed a\u0000b\u007f\u0080\u07ff\u0800\uffff'])('%j as the encoder counts it', (text) => {
    expect(utf8Length(text)).toBe(new TextEncoder().encode(text).length)
  })

  it('counts a lone surrogate as its three-byte replacement', () => {
    expect(utf8Length('a\ud800b\udc00')).toBe(new TextEncoder().encode('a\ud800b\udc00').length)
  })
})

describe('storedTextIssues', () => {
  function withName(name: string) {
    const workspace = createDefaultWorkspace()
    workspace.projects[0].name = name
    return workspace
  }

  it.each([
    ['a lone high surrogate', 'Plan \ud800'],
    ['a lone low surrogate', '\udc00 Plan'],
    ['a pair in reverse order', '\ude00\ud83d'],
    ['half an emoji cut off', '😀'.slice(0, 1)],
  ])('refuses %s in a name, pointing at it', (_, name) => {
    const workspace = withName(name)
    expect(storedTextIssues(workspace, JSON.stringify(workspace))).toEqual([
      { code: 'custom', path: ['projects', 0, 'name'], message: loneSurrogateMessage },
    ])
  })

  it('finds every lone surrogate, in keys and deep values too', () => {
    const workspace = createDefaultWorkspace()
    const task = workspace.projects[0].tasks[1]
    task.tags = ['ok', 'x\udbff']
    Object.assign(workspace.settings, { ['key\ud800']: 1 })
    expect(storedTextIssues(workspace, JSON.stringify(workspace)).map((issue) => issue.path)).toEqual([
      ['projects', 0, 'tasks', 1, 'tags', 1],
      ['settings', 'key\ud800'],
    ])
  })

  it.each([
    ['whole pairs', '😀 𝄞 Plan'],
    ['the escape written as text', 'C:\\ud800\\x'],
    ['a lone surrogate escape as text', '\\ud800'],
  ])('accepts %s', (_, name) => {
    const workspace = withName(name)
    expect(storedTextIssues(workspace, JSON.stringify(workspace))).toEqual([])
  })

  it.each([
    ['exactly the limit in ASCII', 'x'.repeat(maxWorkspaceBytes), []],
    ['one byte over in ASCII', 'x'.repeat(maxWorkspaceBytes + 1), [tooLargeMessage]],
    ['the limit in two-byte letters', 'æ'.repeat(maxWorkspaceBytes / 2), []],
    ['one byte over with far fewer characters', 'æ'.repeat(maxWorkspaceBytes / 2 - 1) + '€', [tooLargeMessage]],
    ['four-byte pairs up to the limit', '😀'.repeat(maxWorkspaceBytes / 4), []],
  ])('%s', (_, text, messages) => {
    expect(storedTextIssues({}, text).map((issue) => issue.message)).toEqual(messages)
  })

  it('throws the issue list as the error text, as a validation error does', () => {
    const workspace = withName('\ud800')
    let caught: unknown
    try {
      assertStorable(workspace, JSON.stringify(workspace))
    } catch (error) {
      caught = error
    }
    expect(caught).toBeInstanceOf(StoredTextError)
    expect(JSON.parse(String(caught))).toEqual([{ code: 'custom', path: ['projects', 0, 'name'], message: loneSurrogateMessage }])
  })
})

describe('assertReadable', () => {
  /** The issue paths `assertReadable` throws for a JSON text as another writer may have written it; [] when it passes. */
  function refusedPaths(text: string): unknown[] {
    try {
      assertReadable(JSON.parse(text), text)
    } catch (error) {
      expect(error).toBeInstanceOf(StoredTextError)
      return (error as StoredTextError).issues.map((issue) => [issue.path, issue.message])
    }
    return []
  }
  const at = (...path: (string | number)[]) => [[path, loneSurrogateMessage]]

  it.each<[string, string, unknown[]]>([
    ['a pair written raw', '{"name":"Plan 😀"}', []],
    ['a pair as escapes, in either case', '{"name":"\\ud83d\\ude00 \\uD83D\\uDE00"}', []],
    ['an escaped backslash before ud800', '{"name":"C:\\\\ud800"}', []],
    ['other escapes', '{"name":"\\u00e6\\u0001\\uffff"}', []],
    ['a lone high escape', '{"name":"Plan \\ud800"}', at('name')],
    ['a lone low escape in upper case', '{"tasks":[{"title":"\\uDC00"}]}', at('tasks', 0, 'title')],
    ['a high escape before a letter', '{"name":"\\ud800\\u0041"}', at('name')],
    ['a pair in reverse order', '{"name":"\\ude00\\ud83d"}', at('name')],
    ['a raw lone half', '{"name":"Plan \ud800"}', at('name')],
    ['a lone half in a key no record defines', '{"settings":{"x\\udc00":1}}', at('settings', 'x\udc00')],
    ['two, each where it is', '{"a":["\\udbff"],"b":{"c":"\\ud800"}}', [...at('a', 0), ...at('b', 'c')]],
  ])('%s', (_, text, expected) => {
    expect(refusedPaths(text)).toEqual(expected)
  })
})
