import type { Locator, Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { UploadLog } from '../harness/pages/file-upload'
import { openHarness, useBrowser } from './support/browser'

// The upload queue widget alone on its harness page, owned as the import dialog owns it; files arrive by drops made in the page.
const browser = useBrowser()
let page: Page
// Rows and their motion settle in a few frames, which a busy machine may stretch.
const settled = { timeout: 10_000 }

beforeAll(async () => {
  const context = await browser.browser.newContext({ viewport: { width: 800, height: 1000 } })
  page = await context.newPage()
})
afterAll(async () => {
  await page.context().close()
})

interface FakeFile {
  name: string
  type?: string
  size?: number
}

const zone = () => page.locator('button[data-dragging]')
const input = () => page.getByLabel('Vælg projektfiler')
const zoneTexts = () => zone().locator('span.block').allTextContents()
const rows = () => page.locator('li')
const names = () => rows().locator('p.truncate').allTextContents()
const row = (name: string) => rows().filter({ has: page.locator('p.truncate', { hasText: name }) })
const log = () => page.evaluate(() => window.uploadLog as UploadLog)
const patch = (index: number, fields: Record<string, unknown>) => page.evaluate(([at, change]) => window.patchUpload(at as number, change as object), [index, fields])
const json = (count: number, prefix: string): FakeFile[] => Array.from({ length: count }, (_, i) => ({ name: `${prefix}${i + 1}.json`, type: 'application/json' }))

/** Dispatches drag events on `target` carrying `files` in a `DataTransfer` made in the page. */
async function drag(target: Locator, types: string[], files: FakeFile[] = []): Promise<void> {
  await target.evaluate(
    (element, { types, files }) => {
      const data = new DataTransfer()
      for (const file of files) data.items.add(new File([new Uint8Array(file.size ?? 10)], file.name, { type: file.type ?? '' }))
      for (const type of types) element.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }))
    },
    { types, files },
  )
}
const drop = (files: FakeFile[]) => drag(zone(), ['dragenter', 'dragover', 'drop'], files)

describe('upload queue widget', () => {
  test('the limit: 6 items and 5 dropped add the first 2, then the zone shows the limit until one is removed', async () => {
    await openHarness(page, 'file-upload')
    await drop(json(6, 'a'))
    await expect.poll(names, settled).toEqual(['a1.json', 'a2.json', 'a3.json', 'a4.json', 'a5.json', 'a6.json'])
    expect(await zoneTexts()).toEqual(['Slip dine projektfiler her', 'Vestrand-projekt · Op til 50 MB pr. fil'])

    await drop(json(5, 'b'))
    await expect.poll(() => rows().count(), settled).toBe(8)
    expect((await names()).slice(6)).toEqual(['b1.json', 'b2.json'])
    expect((await log()).added.map((added) => added.files)).toEqual([['a1.json', 'a2.json', 'a3.json', 'a4.json', 'a5.json', 'a6.json'], ['b1.json', 'b2.json']])
    expect(await zoneTexts()).toEqual(['Upload limit reached', '8 of 8 files added'])
    expect([await zone().isDisabled(), await input().isDisabled(), await zone().getAttribute('data-dragging')]).toEqual([true, true, 'false'])
    expect(await zone().evaluate((element) => getComputedStyle(element).opacity)).toBe('0.55')

    // At the limit a drop is not taken, and no drag mark shows.
    await drop(json(1, 'c'))
    expect([await rows().count(), (await log()).added.length, await zone().getAttribute('data-dragging')]).toEqual([8, 2, 'false'])

    await page.getByRole('button', { name: 'Fjern a3.json', exact: true }).click()
    await expect.poll(() => zone().isEnabled(), settled).toBe(true)
    expect(await zoneTexts()).toEqual(['Slip dine projektfiler her', 'Vestrand-projekt · Op til 50 MB pr. fil'])
    expect(await input().isEnabled()).toBe(true)
    expect((await log()).removed).toEqual(['a3.json'])
    await expect.poll(() => rows().count(), settled).toBe(7)
  })

  test('dropped files skip the picker filter; names are shown as text with their kind and size', async () => {
    await openHarness(page, 'file-upload')
    const odd = '<img src=x onerror="window.pwned=1">"].json'
    await drop([
      { name: 'photo.png', type: 'image/png', size: 1024 },
      { name: odd, type: 'application/json', size: 10_752 },
      { name: 'README', size: 0 },
    ])
    await expect.poll(names, settled).toEqual(['photo.png', odd, 'README'])
    expect(await input().getAttribute('accept')).toBe('.vestrand-projekt,.tarnvik,.json')
    expect(await rows().locator('p.mt-0\\.5').allTextContents()).toEqual(['PNG · 1.0 KB', 'JSON · 11 KB', 'FILE · 0 B'])
    expect(await rows().locator('img').count()).toBe(0)
    expect(await page.evaluate(() => 'pwned' in window)).toBe(false)
    await page.getByRole('button', { name: `Fjern ${odd}`, exact: true }).click()
    await expect.poll(names, settled).toEqual(['photo.png', 'README'])
    expect((await log()).removed).toEqual([odd])
  })

  test('the same file picked twice gives two items with different ids, the input cleared after each pick', async () => {
    await openHarness(page, 'file-upload')
    const file = { name: 'plan.vestrand-projekt', mimeType: '', buffer: Buffer.from('{}') }
    for (const picks of [1, 2]) {
      await input().setInputFiles(file)
      await expect.poll(() => rows().count(), settled).toBe(picks)
      expect(await input().evaluate((element: HTMLInputElement) => [element.value, element.files?.length])).toEqual(['', 0])
    }
    const added = (await log()).added
    expect(added.map((entry) => entry.files)).toEqual([['plan.vestrand-projekt'], ['plan.vestrand-projekt']])
    const [first, second] = added.map((entry) => entry.ids[0])
    expect(first).not.toBe(second)
    for (const id of [first, second]) expect(id).toMatch(/^\d+-0-plan\.vestrand-projekt$/)
  })

  test('leaving over a child of the zone keeps the drag mark; leaving the zone clears it', async () => {
    await openHarness(page, 'file-upload')
    const title = zone().locator('span.block').first()
    const mark = () => zone().getAttribute('data-dragging')
    await drag(zone(), ['dragenter'])
    expect(await mark()).toBe('true')
    // Moving onto a child: the child's enter comes before the zone's leave.
    await drag(title, ['dragenter'])
    await drag(zone(), ['dragleave'])
    expect(await mark()).toBe('true')
    // The dashed border takes the text colour while marked.
    const foreground = await title.evaluate((element) => getComputedStyle(element).color)
    await expect.poll(() => zone().evaluate((element) => getComputedStyle(element).borderTopColor), settled).toBe(foreground)
    await drag(title, ['dragleave'])
    expect(await mark()).toBe('false')
    // An extra leave never counts below zero: one enter marks again.
    await drag(zone(), ['dragleave', 'dragenter'])
    expect(await mark()).toBe('true')
    await drag(zone(), ['drop'])
    expect([await mark(), await rows().count()]).toEqual(['false', 0])
  })

  test('the row shows its status and progress: success is full, an error offers a retry', async () => {
    await openHarness(page, 'file-upload')
    await drop(json(3, 'a'))
    await expect.poll(() => rows().count(), settled).toBe(3)
    const bar = (name: string) => row(name).getByRole('progressbar')
    const label = (name: string) => row(name).locator('.sr-only').textContent()

    expect(await label('a1.json')).toBe('Indlæser')
    await patch(0, { status: 'success', progress: 40 })
    await expect.poll(() => bar('a1.json').getAttribute('aria-valuenow'), settled).toBe('100')
    await expect.poll(() => label('a1.json'), settled).toBe('Klar')
    expect(await bar('a1.json').locator('div').getAttribute('class')).toBe('h-full rounded-full bg-violet-500')
    await expect.poll(() => bar('a1.json').locator('div').evaluate((element) => new DOMMatrix(getComputedStyle(element).transform).a), settled).toBe(1)

    await patch(1, { progress: 42.6 })
    await expect.poll(() => bar('a2.json').getAttribute('aria-valuenow'), settled).toBe('43')
    await patch(1, { progress: undefined })
    await expect.poll(() => bar('a2.json').getAttribute('aria-valuenow'), settled).toBe('0')
    expect(await bar('a2.json').getAttribute('aria-label')).toBe('a2.json indlæsning')

    await patch(2, { status: 'error', progress: 0, error: 'Filen indeholder ugyldig JSON' })
    await expect.poll(() => label('a3.json'), settled).toBe('Afvist')
    expect(await row('a3.json').locator('p.mt-0\\.5').textContent()).toBe('JSON · 10 B · Filen indeholder ugyldig JSON')
    expect(await bar('a3.json').count()).toBe(0)
    await page.getByRole('button', { name: 'Prøv igen a3.json', exact: true }).click()
    await expect.poll(() => label('a3.json'), settled).toBe('Indlæser')
    expect(await bar('a3.json').getAttribute('aria-valuenow')).toBe('0')
    expect(await row('a3.json').locator('p.mt-0\\.5').textContent()).toBe('JSON · 10 B')
    const [retried] = (await log()).retried
    expect(retried).toEqual({ id: (await log()).added[0].ids[2], status: 'uploading', progress: 0 })
    expect(await page.getByRole('button', { name: 'Prøv igen a3.json' }).count()).toBe(0)
  })

  test('by keys: a removed file hands the focus to the next file, else the one before, else the drop zone; a retry keeps it in the row', async () => {
    await openHarness(page, 'file-upload')
    await drop(json(3, 'a'))
    await expect.poll(() => rows().count(), settled).toBe(3)
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent?.trim().slice(0, 26))
    const steps: [press: string, then: string][] = [
      ['Fjern a1.json', 'Fjern a2.json'],
      ['Fjern a3.json', 'Fjern a2.json'],
      ['Fjern a2.json', 'Slip dine projektfiler her'],
    ]
    for (const [press, then] of steps) {
      await page.getByRole('button', { name: press, exact: true }).focus()
      await page.keyboard.press('Enter')
      await expect.poll(focused, { ...settled, message: press }).toBe(then)
    }
    await drop(json(1, 'b'))
    await patch(0, { status: 'error', progress: 0, error: 'Filen indeholder ugyldig JSON' })
    await page.getByRole('button', { name: 'Prøv igen b1.json', exact: true }).focus()
    await page.keyboard.press('Enter')
    await expect.poll(focused, settled).toBe('Fjern b1.json')
  })

  test('the class strings stand on the markup as written', async () => {
    await openHarness(page, 'file-upload')
    await drop(json(1, 'a'))
    await patch(0, { status: 'error', error: 'x' })
    await page.getByRole('button', { name: 'Prøv igen a1.json' }).waitFor()
    // The icon set adds classes of its own to each icon.
    const classOf = async (locator: Locator) => (await locator.first().getAttribute('class'))!.split(' ').filter((name) => !name.startsWith('lucide')).join(' ')
    const item = rows().first()
    const statusBox = item.locator('.sr-only').locator('..')
    await expect.poll(() => classOf(statusBox), settled).toBe('grid h-6 w-6 place-items-center text-destructive')
    const expected: [string, Locator, string][] = [
      ['root', page.locator('main > div'), 'w-full space-y-3'],
      ['input', input(), 'sr-only'],
      [
        'drop zone',
        zone(),
        'group relative flex w-full overflow-hidden rounded-3xl border border-dashed border-border bg-background outline-none ' +
          'transition-[border-color,transform] duration-200 active:scale-[0.99] ' +
          'hover:border-foreground/40 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background ' +
          'data-[dragging=true]:border-foreground disabled:pointer-events-none disabled:opacity-55 items-center gap-4 p-5 text-left',
      ],
      ['icon tile', zone().locator(':scope > span').first(), 'grid shrink-0 place-items-center bg-muted text-foreground h-14 w-14 rounded-[1.25rem]'],
      ['upload icon', zone().locator('svg'), 'h-6 w-6'],
      ['text block', zone().locator(':scope > span').nth(1), 'min-w-0 flex-1'],
      ['title', zone().locator('span.block').first(), 'block font-semibold text-foreground text-sm'],
      ['description', zone().locator('span.block').nth(1), 'block text-xs text-muted-foreground mt-0.5'],
      [
        'pill',
        zone().locator(':scope > span').nth(2),
        'shrink-0 rounded-full border border-border text-xs font-medium text-foreground transition-colors duration-150 group-hover:bg-muted px-3.5 py-2',
      ],
      ['list', page.locator('ul'), 'space-y-2'],
      ['row', item, 'relative overflow-hidden rounded-2xl border border-border bg-background p-3'],
      ['row line', item.locator(':scope > div'), 'flex items-center gap-3'],
      ['leading tile', item.locator(':scope > div > div').first(), 'grid h-11 w-11 shrink-0 place-items-center rounded-xl bg-muted text-muted-foreground'],
      ['content', item.locator(':scope > div > div').nth(1), 'min-w-0 flex-1'],
      ['head', item.locator(':scope > div > div').nth(1).locator(':scope > div').first(), 'flex items-start justify-between gap-3'],
      ['name', item.locator('p').first(), 'truncate text-sm font-medium text-foreground'],
      ['meta', item.locator('p').nth(1), 'mt-0.5 text-xs text-muted-foreground'],
      ['buttons', item.locator('.shrink-0.items-center.gap-1'), 'flex shrink-0 items-center gap-1'],
      ['status', statusBox, 'grid h-6 w-6 place-items-center text-destructive'],
      ['status icon', statusBox.locator('svg'), 'h-4 w-4'],
      [
        'retry',
        item.getByRole('button', { name: 'Prøv igen a1.json' }),
        'grid h-7 w-7 place-items-center rounded-full text-muted-foreground transition-colors duration-150 hover:bg-muted hover:text-foreground active:scale-95',
      ],
      ['retry icon', item.getByRole('button', { name: 'Prøv igen a1.json' }).locator('svg'), 'h-3.5 w-3.5'],
      ['remove icon', item.getByRole('button', { name: 'Fjern a1.json' }).locator('svg'), 'h-3.5 w-3.5'],
      ['file icon', item.locator(':scope > div > div').first().locator('svg'), 'h-5 w-5'],
    ]
    const actual = await Promise.all(expected.map(async ([name, locator]) => [name, await classOf(locator)]))
    expect(actual).toEqual(expected.map(([name, , classes]) => [name, classes]))

    await page.getByRole('button', { name: 'Prøv igen a1.json' }).click()
    await expect.poll(() => classOf(item.getByRole('progressbar')), settled).toBe('mt-3 h-1.5 overflow-hidden rounded-full bg-muted')
    expect(await classOf(item.getByRole('progressbar').locator('div'))).toBe('h-full rounded-full bg-foreground')
    await expect.poll(() => classOf(statusBox), settled).toBe('grid h-6 w-6 place-items-center text-foreground')
    expect(await classOf(statusBox.locator('svg'))).toBe('h-4 w-4 animate-spin')
    await patch(0, { status: 'success' })
    await expect.poll(() => classOf(statusBox), settled).toBe('grid h-6 w-6 place-items-center text-violet-600 dark:text-violet-400')
    // The colours and the radius come from generated rules, not only from the class names.
    const looks = await item.evaluate((element) => {
      const style = (selector: string) => getComputedStyle(element.querySelector(selector)!)
      const probe = document.createElement('i')
      probe.style.cssText = 'display:block;border-radius:calc(var(--radius) * 1.8);background:var(--color-violet-500)'
      document.body.append(probe)
      const expected = [getComputedStyle(probe).borderTopLeftRadius, getComputedStyle(probe).backgroundColor]
      probe.remove()
      const actual = [getComputedStyle(element).borderTopLeftRadius, style('[role=progressbar] > div').backgroundColor]
      return { same: actual.join() === expected.join(), actual, track: style('[role=progressbar]').height }
    })
    expect(looks).toEqual({ same: true, actual: [expect.stringMatching(/^[1-9]/), expect.stringMatching(/^(lab|oklch|rgb)\(/)], track: '6px' })
  })

  test.each<[string, 'reduce' | 'no-preference']>([
    ['moves rows, the icon tile and the bar', 'no-preference'],
    ['under reduced motion only fades: no rise, no spin, the bar at once', 'reduce'],
  ])('%s', async (_, reducedMotion) => {
    await page.emulateMedia({ reducedMotion })
    try {
      await openHarness(page, 'file-upload')
      const reduce = reducedMotion === 'reduce'
      await drop(json(1, 'a'))
      const spinner = rows().first().locator('.sr-only').locator('..').locator('svg')
      expect((await spinner.getAttribute('class'))!.split(' ').includes('animate-none')).toBe(reduce)

      const tile = zone().locator(':scope > span').first()
      await drag(zone(), ['dragenter'])
      if (reduce) expect(await tile.evaluate((element) => getComputedStyle(element).transform)).toBe('none')
      else await expect.poll(() => tile.evaluate((element) => getComputedStyle(element).transform), settled).toBe('matrix(1, 0, 0, 1, 0, -2)')
      await drag(zone(), ['dragleave'])

      // The bar's length frame by frame until it arrives: a glide passes lengths between, a jump does not.
      const lengths = await page.evaluate(async () => {
        window.patchUpload(0, { progress: 60 })
        const frame = () => new Promise((done) => requestAnimationFrame(done))
        const seen: number[] = []
        while (seen.length < 120 && seen[seen.length - 1] !== 0.6) {
          await frame()
          seen.push(Math.round(new DOMMatrix(getComputedStyle(document.querySelector('[role=progressbar] > div')!).transform).a * 1000) / 1000)
        }
        return seen
      })
      expect(lengths[lengths.length - 1]).toBe(0.6)
      expect(lengths.some((length) => length > 0 && length < 0.6)).toBe(!reduce)
    } finally {
      await page.emulateMedia({ reducedMotion: 'no-preference' })
    }
  })
})
