// Fails when code outside interface/state/ writes to the store itself (`.change(`, `.editProject(`, `.setState(`)
// instead of calling one of its named actions, or when a store action other than those two takes a function
// (a draft to edit would open the same door again). Tests and benchmarks seed a store through interface/state/testing/.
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

/** The parameters typed as a function, inline or by a `…Mutator` alias, of the members of `…Actions` interfaces. */
export function functionParameters(fileName, text) {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, fileName.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS)
  const isFunction = (type) =>
    !!type && (ts.isFunctionTypeNode(type) || (ts.isTypeReferenceNode(type) && type.typeName.getText(source).endsWith('Mutator')))
  const found = []
  const visit = (node) => {
    if (ts.isInterfaceDeclaration(node) && node.name.text.endsWith('Actions')) {
      for (const member of node.members) {
        const name = member.name?.getText(source)
        if (!name || writes.has(name)) continue
        const signature = ts.isPropertySignature(member) && member.type && ts.isFunctionTypeNode(member.type) ? member.type : member
        for (const parameter of signature.parameters ?? []) {
          if (!isFunction(parameter.type)) continue
          const { line } = source.getLineAndCharacterOfPosition(parameter.getStart(source))
          found.push({ line: line + 1, action: name, parameter: parameter.getText(source) })
        }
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
  const all = roots.flatMap((root) => sourceFiles(root, sourceExtensions))
  const inState = (file) => allowed.some((folder) => file.startsWith(folder))
  const files = all.filter((file) => !inState(file))
  let count = 0
  for (const file of files) {
    for (const { line, call } of storeWrites(file, readFileSync(file, 'utf8'))) {
      console.error(`${relative(process.cwd(), file)}:${line}: ${call}(…) writes to the store outside interface/state/; add a named action in interface/state/actions.ts`)
      count += 1
    }
  }
  const stateFiles = all.filter((file) => inState(file) && !/\.test\.tsx?$/.test(file))
  for (const file of stateFiles) {
    for (const { line, action, parameter } of functionParameters(file, readFileSync(file, 'utf8'))) {
      console.error(`${relative(process.cwd(), file)}:${line}: the store action ${action} takes a function (${parameter}); give the edit a name and plain values instead`)
      count += 1
    }
  }
  if (count > 0) process.exit(1)
  console.log(`no store writes outside interface/state/ in ${files.length} files, no store action taking a function in ${stateFiles.length}`)
}
