// @vitest-environment jsdom
import { describe, expect, it } from 'vitest'
import { customPropertyClass } from './custom-properties'

const declared = (name: string, property: string) => {
  const element = document.createElement('div')
  element.className = name
  document.body.append(element)
  const value = getComputedStyle(element).getPropertyValue(property).trim()
  element.remove()
  return value
}

describe('customPropertyClass', () => {
  it('declares the values by one class per distinct set, made once', () => {
    const first = customPropertyClass({ '--work-color': '#aabbcc', '--work-dark-color': 'var(--task-dark-blue)' })
    expect(customPropertyClass({ '--work-color': '#aabbcc', '--work-dark-color': 'var(--task-dark-blue)' })).toBe(first)
    const second = customPropertyClass({ '--work-color': '#112233', '--work-dark-color': 'var(--task-dark-blue)' })
    expect(second).not.toBe(first)
    expect(declared(first, '--work-color')).toBe('#aabbcc')
    expect(declared(second, '--work-color')).toBe('#112233')
    expect(declared(first, '--work-dark-color')).toBe('var(--task-dark-blue)')
    expect(document.querySelectorAll('style[data-custom-properties]')).toHaveLength(1)
  })

  it('never reads a value as rules of its own', () => {
    const name = customPropertyClass({ '--folder-color': 'red; } body { display: none' })
    const sheet = document.querySelector<HTMLStyleElement>('style[data-custom-properties]')!.sheet!
    expect([...sheet.cssRules].every((rule) => (rule as CSSStyleRule).selectorText.startsWith('.custom-properties-'))).toBe(true)
    expect(declared(name, 'display')).not.toBe('none')
  })
})
