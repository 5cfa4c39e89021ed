import { readFileSync } from 'node:fs'
import { brotliDecompressSync } from 'node:zlib'
import { describe, expect, test } from 'vitest'

// The face that base.css declares; it must be variable in weight (400 to 700 are used, 550 too).
const fontFile = new URL('../../node_modules/cal-sans/fonts/calsans-var-full/CalSansVF.woff2', import.meta.url)

const knownTags = (
  'cmap head hhea hmtx maxp name OS/2 post cvt  fpgm glyf loca prep CFF  VORG EBDT EBLC gasp hdmx kern LTSH PCLT VDMX vhea ' +
  'vmtx BASE GDEF GPOS GSUB EBSC JSTF MATH CBDT CBLC COLR CPAL SVG  sbix acnt avar bdat bloc bsln cvar fdsc feat fmtx fvar ' +
  'gvar hsty just lcar mort morx opbd prop trak Zapf Silf Glat Gloc Feat Sill'
).match(/.{4}\s?/g)!.map((tag) => tag.slice(0, 4))

interface Axis {
  tag: string
  min: number
  max: number
}

function variationAxes(woff2: Buffer): Axis[] {
  expect(woff2.toString('latin1', 0, 4)).toBe('wOF2')
  const tableCount = woff2.readUInt16BE(12)
  const compressedSize = woff2.readUInt32BE(20)
  let at = 48
  const base128 = () => {
    let value = 0
    for (;;) {
      const byte = woff2[at++]
      value = value * 128 + (byte & 0x7f)
      if (!(byte & 0x80)) return value
    }
  }
  const tables: { tag: string; length: number }[] = []
  for (let i = 0; i < tableCount; i++) {
    const flags = woff2[at++]
    const tag = (flags & 0x3f) === 0x3f ? woff2.toString('latin1', at, (at += 4)) : knownTags[flags & 0x3f]
    const version = flags >> 6
    const length = base128()
    const transformed = tag === 'glyf' || tag === 'loca' ? version !== 3 : version !== 0
    tables.push({ tag, length: transformed ? base128() : length })
  }
  const data = brotliDecompressSync(woff2.subarray(at, at + compressedSize))
  let offset = 0
  for (const table of tables) {
    if (table.tag === 'fvar') {
      const fvar = data.subarray(offset, offset + table.length)
      const first = fvar.readUInt16BE(4)
      const size = fvar.readUInt16BE(10)
      return Array.from({ length: fvar.readUInt16BE(8) }, (_, i) => {
        const record = first + i * size
        return { tag: fvar.toString('latin1', record, record + 4), min: fvar.readInt32BE(record + 4) / 65536, max: fvar.readInt32BE(record + 12) / 65536 }
      })
    }
    offset += table.length
  }
  return []
}

describe('display font', () => {
  test('the shipped WOFF2 varies in weight over 400 to 700 and in optical size', () => {
    const axes = variationAxes(readFileSync(fontFile))
    const weight = axes.find((axis) => axis.tag === 'wght')
    expect(weight).toBeDefined()
    expect(weight!.min).toBeLessThanOrEqual(400)
    expect(weight!.max).toBeGreaterThanOrEqual(700)
    expect(axes.map((axis) => axis.tag)).toContain('opsz')
  })
})
