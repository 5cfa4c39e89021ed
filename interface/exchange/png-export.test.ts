import { describe, expect, test } from 'vitest'
import { planTiles, type PlannedTile } from './png-export'

describe('planTiles', () => {
  test.each<[string, number, number, 1 | 2 | 4]>([
    ['exactly 64,000,000 image px', 4000, 4000, 2],
    ['a longer side of exactly 16,384 image px', 16_384, 1, 1],
    ['a small drawing at scale 4', 1000, 700, 4],
  ])('one image: %s', (_, width, height, scale) => {
    expect(planTiles(width, height, scale)).toEqual({ kind: 'single' })
  })

  const shape = (tiles: PlannedTile[]) => tiles.map((tile) => [tile.entry.file, tile.x0, tile.y0, tile.tw, tile.th])

  test.each<[string, number, number, 1 | 2 | 4, number, number]>([
    ['one px over the area', 4001, 4000, 2, 2, 2],
    ['one px over the side', 16_385, 1, 1, 5, 1],
    ['8193 × 100 at scale 2', 8193, 100, 2, 5, 1],
    ['5000 × 3000 at scale 4', 5000, 3000, 4, 5, 3],
    ['300 tiles', 20 * 4096, 14 * 4096 + 1, 1, 20, 15],
  ])('tiles: %s', (_, width, height, scale, columns, rows) => {
    const plan = planTiles(width, height, scale)
    if (plan.kind !== 'tiles') throw new Error('expected tiles')
    expect(plan.tiles.length).toBe(columns * rows)
    expect([plan.layout.width, plan.layout.height, plan.layout.scale]).toEqual([width * scale, height * scale, scale])
    expect(plan.layout.tiles).toEqual(plan.tiles.map((tile) => tile.entry))
    // Row order, and the tiles cover the drawing without gap or overlap.
    const side = 4096 / scale
    let covered = 0
    plan.tiles.forEach((tile, i) => {
      const [r, c] = [Math.floor(i / columns), i % columns]
      expect(tile.entry.file).toBe(`board-r${r + 1}-c${c + 1}.png`)
      expect([tile.x0, tile.y0]).toEqual([c * side, r * side])
      expect(tile.entry).toEqual({ file: tile.entry.file, x: tile.x0 * scale, y: tile.y0 * scale, width: tile.tw * scale, height: tile.th * scale })
      expect(tile.entry.width <= 4096 && tile.entry.height <= 4096).toBe(true)
      covered += tile.tw * tile.th
    })
    expect(covered).toBe(width * height)
  })

  test('the last tile of 8193 px at scale 2 is one drawing px wide', () => {
    const plan = planTiles(8193, 100, 2)
    if (plan.kind !== 'tiles') throw new Error('expected tiles')
    expect(shape(plan.tiles).at(-1)).toEqual(['board-r1-c5.png', 8192, 0, 1, 100])
    expect(plan.layout.tiles.at(-1)).toEqual({ file: 'board-r1-c5.png', x: 16_384, y: 0, width: 2, height: 200 })
  })

  test('5000 × 3000 at scale 4 reads 20,000 × 12,000 with tiles of up to 1024 drawing px', () => {
    const plan = planTiles(5000, 3000, 4)
    if (plan.kind !== 'tiles') throw new Error('expected tiles')
    expect(shape(plan.tiles).slice(3, 6)).toEqual([
      ['board-r1-c4.png', 3072, 0, 1024, 1024],
      ['board-r1-c5.png', 4096, 0, 904, 1024],
      ['board-r2-c1.png', 0, 1024, 1024, 1024],
    ])
    expect(shape(plan.tiles).at(-1)).toEqual(['board-r3-c5.png', 4096, 2048, 904, 952])
  })

  test('more than 300 tiles is refused', () => {
    expect(() => planTiles(20 * 4096 + 1, 14 * 4096 + 1, 1)).toThrow(
      new Error('Mere end 300 billedfelter: vælg et mindre område eller lavere opløsning.'),
    )
  })
})
