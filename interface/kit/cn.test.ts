import { describe, expect, test } from 'vitest'
import { cn, mergeUncached } from './cn'

describe('cn flattening', () => {
  test.each([
    { inputs: [], out: '' },
    { inputs: [false, null, undefined, 0, '', true], out: '' },
    { inputs: [{ a: true, b: false }], out: 'a' },
    { inputs: ['a', ['b', { c: 1 }]], out: 'a b c' },
    { inputs: [7, 'x', NaN], out: '7 x' },
    { inputs: [() => 'fn', 'kept'], out: 'kept' },
    { inputs: ['flex', undefined, [[['gap-2']]], { 'p-2': 1, 'p-4': 0 }], out: 'flex gap-2 p-2' },
  ])('$inputs gives "$out"', ({ inputs, out }) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(out)
  })

  test('a clean list comes back unchanged, a messy one is normalised', () => {
    expect(cn('flex items-center')).toBe('flex items-center')
    expect(cn('  flex\titems-center ')).toBe('flex items-center')
    expect(cn('flex\u00a0items-center\n')).toBe('flex items-center')
    expect(cn(' single ')).toBe('single')
  })
})

describe('cn conflict resolution', () => {
  test.each([
    // same group: the later class wins
    ['p-2 p-4', 'p-4'],
    ['bg-muted bg-accent', 'bg-accent'],
    ['text-sm text-xs', 'text-xs'],
    ['h-9 h-8', 'h-8'],
    ['rounded-md rounded-xl', 'rounded-xl'],
    ['inline-flex flex', 'flex'],
    ['hidden block', 'block'],
    ['shrink-0 shrink', 'shrink'],
    ['p-2 p-2', 'p-2'],
    // overriding groups: wider after narrower removes it, not the other way round
    ['px-2 p-4', 'p-4'],
    ['p-4 px-2', 'p-4 px-2'],
    ['pt-1 pl-1 px-3', 'pt-1 px-3'],
    ['mx-2 ms-1 m-0', 'm-0'],
    ['top-1 left-2 inset-0', 'inset-0'],
    ['inset-0 top-1', 'inset-0 top-1'],
    ['w-4 h-4 size-6', 'size-6'],
    ['rounded-tl-md rounded-t-lg', 'rounded-t-lg'],
    ['border-t-2 border', 'border'],
    ['overflow-x-auto overflow-hidden', 'overflow-hidden'],
    ['grow basis-0 flex-1', 'flex-1'],
    ['gap-x-2 gap-4', 'gap-4'],
    ['tabular-nums normal-nums', 'normal-nums'],
    ['normal-nums tabular-nums', 'tabular-nums'],
    // different groups under one prefix stay side by side
    ['text-sm text-muted-foreground text-center', 'text-sm text-muted-foreground text-center'],
    ['border border-dashed border-input', 'border border-dashed border-input'],
    ['font-medium font-sans', 'font-medium font-sans'],
    ['shadow-sm shadow-black/5', 'shadow-sm shadow-black/5'],
    ['bg-cover bg-center bg-primary bg-[url(/a.png)]', 'bg-cover bg-center bg-primary bg-[url(/a.png)]'],
    ['outline-none outline-ring/50 outline-2', 'outline-none outline-ring/50 outline-2'],
    ['ring-2 ring-ring ring-offset-2', 'ring-2 ring-ring ring-offset-2'],
    ['flex flex-col flex-wrap flex-1', 'flex flex-col flex-wrap flex-1'],
    ['stroke-2 stroke-primary', 'stroke-2 stroke-primary'],
    // modifiers: order does not matter, but they must be equal
    ['hover:bg-muted bg-accent', 'hover:bg-muted bg-accent'],
    ['hover:focus:underline focus:hover:no-underline', 'focus:hover:no-underline'],
    ['dark:hover:bg-input/50 hover:dark:bg-accent', 'hover:dark:bg-accent'],
    ['data-[state=open]:bg-accent data-[state=open]:bg-muted', 'data-[state=open]:bg-muted'],
    ['[&_svg]:size-4 [&_svg]:size-3', '[&_svg]:size-3'],
    ['has-[>svg]:px-3 px-2', 'has-[>svg]:px-3 px-2'],
    // order-sensitive modifiers and arbitrary variants keep their place
    ['before:hover:p-2 hover:before:p-4', 'before:hover:p-2 hover:before:p-4'],
    ['[&>*]:hover:p-1 hover:[&>*]:p-2', '[&>*]:hover:p-1 hover:[&>*]:p-2'],
    ['*:data-[slot=a]:p-1 *:data-[slot=a]:p-2', '*:data-[slot=a]:p-2'],
    // important mark at either end; important and plain do not touch
    ['p-4! p-2', 'p-4! p-2'],
    ['!p-4 p-2!', 'p-2!'],
    ['hover:!p-1 hover:p-2!', 'hover:p-2!'],
    // arbitrary values and properties
    ['w-[34px] w-full', 'w-full'],
    ['text-[13px] text-sm', 'text-sm'],
    ['text-[13px] text-[#fff]', 'text-[13px] text-[#fff]'],
    ['text-[length:var(--x)] text-[color:var(--y)] text-lg', 'text-[color:var(--y)] text-lg'],
    ['h-(--radix-select-trigger-height) h-9', 'h-9'],
    ['max-w-[calc(100%-2rem)] max-w-lg', 'max-w-lg'],
    ['bg-[length:200px_100px] bg-auto', 'bg-auto'],
    ['shadow-[0_1px_2px_#0000] shadow-none', 'shadow-none'],
    ['shadow-[#000] shadow-none', 'shadow-[#000] shadow-none'],
    ['font-[550] font-bold', 'font-bold'],
    ['[mask-type:luminance] [mask-type:alpha]', '[mask-type:alpha]'],
    ['[mask-type:alpha] [--tone:red]', '[mask-type:alpha] [--tone:red]'],
    ['hover:[--tone:red] [--tone:blue]', 'hover:[--tone:red] [--tone:blue]'],
    ['[:hover] [:focus]', '[:hover] [:focus]'],
    // negative values share the group of the positive ones
    ['-mt-2 mt-4', 'mt-4'],
    ['mt-4 -mt-2', '-mt-2'],
    ['translate-x-2 -translate-x-1/2', '-translate-x-1/2'],
    ['-inset-x-1 left-0 right-0 inset-x-2', 'inset-x-2'],
    // postfixes: opacity on colours, line height on font sizes
    ['bg-primary bg-primary/50', 'bg-primary/50'],
    ['w-1/2 w-full', 'w-full'],
    ['leading-9 text-sm/6', 'text-sm/6'],
    ['leading-9 text-sm', 'leading-9 text-sm'],
    ['aspect-video aspect-16/9', 'aspect-16/9'],
    // unknown classes stay, duplicates included, in place
    ['post-it p-2 post-it flow-dialog p-4', 'post-it post-it flow-dialog p-4'],
    ['animate-in fade-in-0 zoom-in-95 animate-out', 'animate-in fade-in-0 zoom-in-95 animate-out'],
    ['p-huge p-2 p-huge', 'p-huge p-2 p-huge'],
  ])('%s → %s', (input, out) => {
    expect(mergeUncached(input)).toBe(out)
    expect(cn(input)).toBe(out)
  })

  test('caller classes override the component classes across arguments', () => {
    const base = 'inline-flex items-center gap-2 rounded-md text-sm font-medium h-9 px-4 py-2 has-[>svg]:px-3'
    expect(cn(base, { 'opacity-50': false }, 'h-8 px-3 rounded-full')).toBe(
      'inline-flex items-center gap-2 text-sm font-medium py-2 has-[>svg]:px-3 h-8 px-3 rounded-full',
    )
  })

  test('repeated and changed calls give fresh, correct results', () => {
    for (let round = 0; round < 3; round++) {
      expect(cn('p-2', round % 2 === 0 && 'p-4')).toBe(round % 2 === 0 ? 'p-4' : 'p-2')
      expect(cn('p-2', 'px-3')).toBe('p-2 px-3')
      expect(cn('px-3', 'p-2')).toBe('p-2')
    }
  })

  test('results stay correct when the caches turn over', () => {
    for (let i = 0; i < 20_000; i++) expect(cn(`p-${i % 23}`, `m-1 p-${i}`)).toBe(`m-1 p-${i}`)
    for (let i = 0; i < 3_000; i++) expect(cn(`m-${i}`, 'm-1', i % 2 === 0 && 'p-1')).toBe(i % 2 === 0 ? 'm-1 p-1' : 'm-1')
    for (let i = 0; i < 5_000; i++) expect(cn(`hover:[--v${i}:1] [--v${i}:2]`, `[--v${i}:3]`)).toBe(`hover:[--v${i}:1] [--v${i}:3]`)
  })
})
