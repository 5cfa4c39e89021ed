// @vitest-environment jsdom
import { describe, expect, test } from 'vitest'
import { taskPalettes } from '../model/colors'
import { applyRootSettings, scaleFailureText, setWebViewZoom } from './root-settings'

const variables = (root: HTMLElement) =>
  Object.fromEntries(
    ['sage', 'yellow', 'blue', 'pink', 'violet'].flatMap((key) => [
      [`--task-${key}`, root.style.getPropertyValue(`--task-${key}`)],
      [`--task-dark-${key}`, root.style.getPropertyValue(`--task-dark-${key}`)],
    ]),
  )

describe('applyRootSettings', () => {
  test.each([
    ['system', false, false],
    ['system', true, true],
    ['light', true, false],
    ['dark', false, true],
  ] as const)('theme %s with a dark system %s gives dark %s', (theme, systemDark, dark) => {
    const root = document.createElement('html')
    applyRootSettings(root, { theme, taskPalette: 'balanced', animations: true }, systemDark)
    expect(root.classList.contains('dark')).toBe(dark)
  })

  test('a change of palette rewrites all ten colour variables and the attribute; motion follows the switch', () => {
    const root = document.createElement('html')
    applyRootSettings(root, { theme: 'light', taskPalette: 'pastel', animations: false }, false)
    expect(root.dataset.taskPalette).toBe('pastel')
    expect(root.classList.contains('no-motion')).toBe(true)
    applyRootSettings(root, { theme: 'light', taskPalette: 'vivid', animations: true }, false)
    expect(root.dataset.taskPalette).toBe('vivid')
    expect(root.classList.contains('no-motion')).toBe(false)
    const vivid = taskPalettes.vivid
    expect(variables(root)).toEqual(
      Object.fromEntries(
        Object.keys(vivid.light).flatMap((key) => [
          [`--task-${key}`, vivid.light[key as keyof typeof vivid.light]],
          [`--task-dark-${key}`, vivid.dark[key as keyof typeof vivid.dark]],
        ]),
      ),
    )
  })
})

describe('setWebViewZoom', () => {
  test('a later zoom request waits for an earlier slow one, also when that one fails', async () => {
    const applied: number[] = []
    let failFirst: (reason: unknown) => void = () => {}
    const zoom = (factor: number) =>
      factor === 1
        ? new Promise<void>((_, reject) => {
            failFirst = reject
          })
        : Promise.resolve().then(() => {
            applied.push(factor)
          })
    const first = setWebViewZoom(1, zoom)
    const second = setWebViewZoom(1.5, zoom)
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(applied).toEqual([])
    failFirst('zoom refused')
    await expect(first).rejects.toBe('zoom refused')
    await second
    expect(applied).toEqual([1.5])
  })

  test.each([
    ['zoom refused', 'Størrelsen kunne ikke ændres: zoom refused'],
    [new Error('no web view'), 'Størrelsen kunne ikke ændres: Error: no web view'],
  ])('failure text for %s', (error, text) => {
    expect(scaleFailureText(error)).toBe(text)
  })
})
