// The limits that stored records, the board's rules and its controls share; this file builds on nothing.

/** Gap between a day column's left edge and a card that starts on that day; a card also ends this far before its last column. */
export const boardInset = 6
/** The highest a card may sit in its lane: its top never comes closer than this to the lane's top. */
export const minCardY = 20

/** A card's height as stored and as its height control allows. */
export const minTaskHeight = 130
export const maxTaskHeight = 1000
/** The widest a stored card may be, and the stretch limit when no project is open. */
export const maxTaskWidth = 3_000_000

/** A phase lane's height as stored and as its drag handle allows. */
export const minLaneHeight = 180
export const maxLaneHeight = 100_000

/** The day width the grid draws and the header's handle sets. */
export const minDayWidth = 100
export const maxDayWidth = 600
/** Stored day widths go down to this; the grid draws them at `minDayWidth`. */
export const minStoredDayWidth = 18
