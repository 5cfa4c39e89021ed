// Times 100,000 cn calls over class lists shaped like the kit's renders; the goal is under 150 ms.
// Run: npx vitest bench --run bench/cn.bench.ts
// (each bench line is one round of 100,000 calls: read "mean" in ms.)
import { bench, describe } from 'vitest'
import { cn, mergeUncached } from '../interface/kit/cn'

const CALLS = 100_000

const button =
  "inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-all disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg:not([class*='size-'])]:size-4 shrink-0 [&_svg]:shrink-0 outline-none focus-visible:border-ring focus-visible:ring-ring/50 focus-visible:ring-[3px] aria-invalid:ring-destructive/20 dark:aria-invalid:ring-destructive/40 aria-invalid:border-destructive"
const variants = [
  'bg-primary text-primary-foreground shadow-xs hover:bg-primary/90',
  'border bg-background shadow-xs hover:bg-accent hover:text-accent-foreground dark:bg-input/30 dark:border-input dark:hover:bg-input/50',
  'hover:bg-accent hover:text-accent-foreground dark:hover:bg-accent/50',
]
const sizes = ['h-9 px-4 py-2 has-[>svg]:px-3', 'h-8 rounded-md gap-1.5 px-3 has-[>svg]:px-2.5', 'size-9', 'size-8']
const input =
  'file:text-foreground placeholder:text-muted-foreground selection:bg-primary selection:text-primary-foreground dark:bg-input/30 border-input flex h-9 w-full min-w-0 rounded-md border bg-transparent px-3 py-1 text-base shadow-xs transition-[color,box-shadow] outline-none md:text-sm'
const dialog =
  'bg-background data-[state=open]:animate-in data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=open]:fade-in-0 data-[state=closed]:zoom-out-95 data-[state=open]:zoom-in-95 fixed top-[50%] left-[50%] z-50 grid w-full max-w-[calc(100%-2rem)] translate-x-[-50%] translate-y-[-50%] gap-4 rounded-lg border p-6 shadow-lg duration-200 sm:max-w-lg'
const callers = ['', 'w-full', 'h-8 px-2 rounded-full', 'flow-dialog max-w-[560px]', 'create-menu-trigger', 'text-xs gap-1']

// What one render pass of a screen asks for, with some state flipping between passes.
function renderPass(pass: number, out: string[]) {
  for (let i = 0; i < variants.length * sizes.length; i++) {
    const selected = (pass + i) % 7 === 0
    out.push(cn(button, variants[i % variants.length], sizes[i % sizes.length], { 'ring-2': selected }, callers[i % callers.length]))
  }
  out.push(cn(input, pass % 5 === 0 && 'border-destructive', callers[pass % callers.length]))
  out.push(cn(dialog, 'flow-dialog'))
  out.push(cn('post-it', 'sage', { 'is-selected': pass % 3 === 0, completed: pass % 4 === 0 }))
}

describe(`${CALLS.toLocaleString('en')} cn calls`, () => {
  bench('rendering (repeated lists)', () => {
    const out: string[] = []
    for (let pass = 0; out.length < CALLS; pass++) renderPass(pass, out)
  }, { iterations: 10 })

  bench('distinct lists, no cache', () => {
    for (let i = 0; i < CALLS; i++) mergeUncached(`${button} ${variants[i % 3]} ${sizes[i % 4]} p-${i % 40} w-${i % 13}`)
  }, { iterations: 3 })
})
