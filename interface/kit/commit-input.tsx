import { useEffect, useLayoutEffect, useRef, useState } from 'react'
import { Input } from './input'

export type CommitDecision = { kind: 'commit'; text: string } | { kind: 'revert' }

/** What leaving the field does: send the trimmed text when it is a real change, else fall back to `value`. */
export function commitDecision(working: string, value: string): CommitDecision {
  const text = working.trim()
  return text !== '' && text !== value ? { kind: 'commit', text } : { kind: 'revert' }
}

export interface CommitInputProps {
  value: string
  onCommit: (text: string) => void
  label: string
  className?: string
}

/** A name or title edited in place: one commit per finished edit, never an empty one. */
export function CommitInput({ value, onCommit, label, className = '' }: CommitInputProps) {
  const [working, setWorking] = useState(value)
  const [shown, setShown] = useState(value)
  // A new value from outside (undo, another editor) replaces any unfinished edit.
  if (shown !== value) {
    setShown(value)
    setWorking(value)
  }
  // The last drawn edit, and the text last sent, so that a field leaving the page can finish its edit once.
  const latest = useRef({ working, value, onCommit })
  const sent = useRef<string | null>(null)
  useLayoutEffect(() => {
    latest.current = { working, value, onCommit }
  })
  // A field that goes while it holds an edit (its row scrolled away, its panel closed by Escape) commits it, as leaving it would.
  useEffect(
    () => () => {
      const { working: text, value: stored, onCommit: commit } = latest.current
      const decision = commitDecision(text, stored)
      if (decision.kind === 'commit' && text !== sent.current) commit(decision.text)
    },
    [],
  )
  return (
    <Input
      aria-label={label}
      className={className}
      value={working}
      onChange={(event) => setWorking(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' && !event.nativeEvent.isComposing) event.currentTarget.blur()
      }}
      onBlur={() => {
        const decision = commitDecision(working, value)
        if (decision.kind === 'commit') {
          sent.current = working
          onCommit(decision.text)
        } else setWorking(value)
      }}
    />
  )
}
