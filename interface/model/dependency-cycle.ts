/** What the cycle test reads of a dependency; structural, so that the schema can build on this file. */
export interface DependencyLink {
  source: string
  target: string
  type: string
}

export function hasDependencyCycle(dependencies: readonly DependencyLink[]): boolean {
  const successors = new Map<string, string[]>()
  for (const dependency of dependencies) {
    if (dependency.type === 'related') continue
    const targets = successors.get(dependency.source)
    if (targets) targets.push(dependency.target)
    else successors.set(dependency.source, [dependency.target])
  }
  const onPath = new Set<string>()
  const finished = new Set<string>()
  // An explicit stack keeps chains of many thousand tasks from exhausting the call stack.
  const stack: { id: string; next: number }[] = []
  for (const dependency of dependencies) {
    const root = dependency.source
    if (finished.has(root)) continue
    onPath.add(root)
    stack.push({ id: root, next: 0 })
    while (stack.length > 0) {
      const frame = stack[stack.length - 1]
      const targets = successors.get(frame.id)
      if (targets && frame.next < targets.length) {
        const target = targets[frame.next]
        frame.next += 1
        if (onPath.has(target)) return true
        if (finished.has(target)) continue
        onPath.add(target)
        stack.push({ id: target, next: 0 })
      } else {
        stack.pop()
        onPath.delete(frame.id)
        finished.add(frame.id)
      }
    }
  }
  return false
}
