import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, test } from 'vitest'

const root = fileURLToPath(new URL('..', import.meta.url))

function styleSheets(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? styleSheets(join(dir, entry.name)) : entry.name.endsWith('.css') ? [join(dir, entry.name)] : [],
  )
}

// A `:has()` on a bare element type (or none) is tried on every such element, and then any text change in the app restyles the page.
const broadHas = /(^|[\s,>+~(])(\*|[a-z][a-z0-9-]*)?:has\(/gm

describe('style sheets', () => {
  test.each(styleSheets(root).map((path) => [path.slice(root.length), path]))('%s keeps :has() on classes and attributes', (_, path) => {
    const found = [...readFileSync(path, 'utf8').matchAll(broadHas)].map((match) => match[0].trim())
    expect(found).toEqual([])
  })

  test.each([
    ['div:has(> [data-slot=x]) {', true],
    ['*:has(.a) {', true],
    [':has(.a) {', true],
    ['.card:has(.is-stretching) {', false],
    ['[data-x]:has(> input:focus-visible) {', false],
  ])('%s is broad: %s', (rule, broad) => {
    expect(new RegExp(broadHas.source, 'm').test(rule)).toBe(broad)
  })
})
