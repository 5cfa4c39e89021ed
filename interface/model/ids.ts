/** A fresh record id. Kept apart from the schema so code that only makes ids does not load the validator. */
export function newId(): string {
  return crypto.randomUUID()
}
