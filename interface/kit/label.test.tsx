import { describe, expect, it } from 'vitest'
import { renderToStaticMarkup } from 'react-dom/server'
import { Field } from './label'

describe('Field', () => {
  it('wraps a single control in a label, and a group of choices in a group named by its caption', () => {
    const single = renderToStaticMarkup(<Field label="Navn"><input /></Field>)
    expect(single).toMatch(/^<label[^>]*class="[^"]*\bfield\b/)

    const group = renderToStaticMarkup(<Field label="Farve" group><button type="button">Arv</button></Field>)
    expect(group).not.toContain('<label')
    const id = /<span id="([^"]+)">Farve<\/span>/.exec(group)?.[1]
    expect(id).toBeTruthy()
    expect(group).toMatch(new RegExp(`^<div role="group" aria-labelledby="${id}" class="[^"]*\\bfield\\b`))
  })
})
