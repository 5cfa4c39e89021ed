// Built on first use: a collator is costly to make and the start-up path never sorts.
let userCollator: Intl.Collator | undefined
let danishCollator: Intl.Collator | undefined

/** Compares texts in the user's own locale order. */
export function userCollation(): Intl.Collator {
  return (userCollator ??= new Intl.Collator())
}

/** Compares texts in Danish order whatever the user's locale, as the work board sorts. */
export function danishCollation(): Intl.Collator {
  return (danishCollator ??= new Intl.Collator('da'))
}

export function compareText(a: string, b: string): number {
  return userCollation().compare(a, b)
}

/** Orders machine-written texts (days, times, ranks, names of states) by code unit: the collator's order for them, at a fraction of its cost. */
export function comparePlain(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}
