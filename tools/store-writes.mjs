// Fails when code outside interface/state/ writes to the store itself (`.change(`, `.editProject(`, `.setState(`)
// instead of calling one of its named actions. Tests and benchmarks seed a store through interface/state/testing/.
// Usage: node tools/store-writes.mjs [folder ...]   (default: interface)
import { readFileSync } from 'node:fs'
import { join, relative, resolve, sep } from 'node:path'
import ts from 'typescript'
import { sourceFiles } from './source-files.mjs'

const sourceExtensions = ['.ts', '.tsx', '.mts']
const writes = new Set(['change', 'editProject', 'setState'])

/** The store's own write calls in one source text: `x.change(…)`, `x.editProject(…)`, `x.setState(…)`, and a bare `editProject(…)`. */
export function storeWrites(fileName, text) {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, fileName.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS)
  const found = []
  const visit = (node) => {
    if (ts.isCallExpression(node)) {
      const callee = node.expression
      // A component's own `setState` from `useState` is a bare call and no store write.
      const name = ts.isPropertyAccessExpression(callee) ? callee.name.text : ts.isIdentifier(callee) && callee.text === 'editProject' ? callee.text : null
      if (name !== null && writes.has(name)) {
        const { line } = source.getLineAndCharacterOfPosition(callee.getStart(source))
        found.push({ line: line + 1, call: callee.getText(source) })
      }
    }
    ts.forEachChild(node, visit)
  }
  visit(source)
  return found
}

const isMain = process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)
if (isMain) {
  const folders = process.argv.slice(2)
  const roots = (folders.length > 0 ? folders : ['interface']).map((folder) => resolve(folder))
  const allowed = roots.map((root) => join(root, 'state') + sep)
  const files = roots.flatMap((root) => sourceFiles(root, sourceExtensions)).filter((file) => !allowed.some((folder) => file.startsWith(folder)))
  let count = 0
  for (const file of files) {
    for (const { line, call } of storeWrites(file, readFileSync(file, 'utf8'))) {
      console.error(`${relative(process.cwd(), file)}:${line}: ${call}(…) writes to the store outside interface/state/; add a named action in interface/state/actions.ts`)
      count += 1
    }
  }
  if (count > 0) process.exit(1)
  console.log(`no store writes outside interface/state/ in ${files.length} files`)
}
