// Characters that file systems refuse in a name, and every control character.
// eslint-disable-next-line no-control-regex -- control characters are exactly what this replaces
const UNSAFE = /[<>:/\\|?*"\u0000-\u001f]/g

/** The base of every exported file's name, taken from the project's name. */
export function safeFileName(name: string): string {
  const safe = name.replace(UNSAFE, '-').slice(0, 100)
  return safe === '' ? 'Vestrand' : safe
}
