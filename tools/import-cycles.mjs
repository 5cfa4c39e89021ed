// Fails when the modules under the given folders import each other in a circle, type-only imports included.
// Usage: node tools/import-cycles.mjs [folder ...]   (default: interface)
import { existsSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'
import ts from 'typescript'
import { sourceFiles } from './source-files.mjs'

const sourceExtensions = ['.ts', '.tsx', '.mts', '.js', '.jsx', '.mjs']

function resolveImport(from, specifier) {
  if (!specifier.startsWith('.')) return null
  const base = resolve(dirname(from), specifier)
  const candidates = [base, ...sourceExtensions.map((extension) => base + extension), ...sourceExtensions.map((extension) => join(base, 'index' + extension))]
  // A specifier written with a .js ending names the .ts file beside it.
  if (/\.[cm]?js$/.test(base)) candidates.push(base.replace(/\.([cm]?)js$/, '.$1ts'), base.replace(/\.js$/, '.tsx'))
  return candidates.find((candidate) => existsSync(candidate) && statSync(candidate).isFile() && sourceExtensions.some((extension) => candidate.endsWith(extension))) ?? null
}

/** Every import edge between the files: `import`, `import type`, `export … from` and `import()` alike. */
export function importGraph(files) {
  const graph = new Map()
  for (const file of files) {
    const info = ts.preProcessFile(readFileSync(file, 'utf8'), true, true)
    const targets = new Set()
    for (const { fileName } of info.importedFiles) {
      const target = resolveImport(file, fileName)
      if (target) targets.add(target)
    }
    graph.set(file, [...targets])
  }
  return graph
}

/** The strongly connected groups of more than one file, or of one file importing itself (Tarjan, without recursion). */
export function importCycles(graph) {
  const index = new Map()
  const low = new Map()
  const onStack = new Set()
  const stack = []
  const cycles = []
  let counter = 0
  for (const root of graph.keys()) {
    if (index.has(root)) continue
    const frames = [{ node: root, next: 0 }]
    index.set(root, counter)
    low.set(root, counter++)
    stack.push(root)
    onStack.add(root)
    while (frames.length > 0) {
      const frame = frames[frames.length - 1]
      const targets = graph.get(frame.node) ?? []
      if (frame.next < targets.length) {
        const target = targets[frame.next++]
        if (!index.has(target)) {
          index.set(target, counter)
          low.set(target, counter++)
          stack.push(target)
          onStack.add(target)
          frames.push({ node: target, next: 0 })
        } else if (onStack.has(target)) {
          low.set(frame.node, Math.min(low.get(frame.node), index.get(target)))
        }
        continue
      }
      frames.pop()
      if (frames.length > 0) {
        const parent = frames[frames.length - 1].node
        low.set(parent, Math.min(low.get(parent), low.get(frame.node)))
      }
      if (low.get(frame.node) !== index.get(frame.node)) continue
      const group = []
      let member
      do {
        member = stack.pop()
        onStack.delete(member)
        group.push(member)
      } while (member !== frame.node)
      if (group.length > 1 || targets.includes(frame.node)) cycles.push(group.sort())
    }
  }
  return cycles
}

const isMain = process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)
if (isMain) {
  const folders = process.argv.slice(2)
  const files = (folders.length > 0 ? folders : ['interface']).flatMap((folder) => sourceFiles(resolve(folder), sourceExtensions))
  const cycles = importCycles(importGraph(files))
  for (const group of cycles) console.error(`import cycle: ${group.map((file) => relative(process.cwd(), file)).join(' <-> ')}`)
  if (cycles.length > 0) process.exit(1)
  console.log(`no import cycles in ${files.length} files`)
}
