import { createContext, useContext, useEffect, useLayoutEffect, useRef, useState } from 'react'
import { Input } from './input'

export type CommitDecision = { kind: 'commit'; text: string } | { kind: 'revert' }

/** What leaving the field does: send the trimmed text when it is a real change, else fall back to `value`. */
export function commitDecision(working: string, value: string): CommitDecision {
  const text = working.trim()
  return text !== '' && text !== value ? { kind: 'commit', text } : { kind: 'revert' }
}

/**
 * The fields of one form that hold an unfinished edit until they are left: the form's owner sends them all at once
 * when it is asked to close, before anything that follows (an undo, a switch of view) can meet the old text.
 */
export class PendingCommits {
  private readonly fields = new Set<() => void>()
  add(finish: () => void): () => void {
    this.fields.add(finish)
    return () => this.fields.delete(finish)
  }
  flush(): void {
    for (const finish of [...this.fields]) finish()
  }
}

export const PendingCommitsScope = createContext<PendingCommits | null>(null)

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
  // A field that goes while it holds an edit (its row scrolled away, its panel closed by Escape) commits it, as leaving
  // it would; its form can ask for the same at once.
  const pending = useContext(PendingCommitsScope)
  useEffect(() => {
    const finish = () => {
      const { working: text, value: stored, onCommit: commit } = latest.current
      const decision = commitDecision(text, stored)
      if (decision.kind !== 'commit' || text === sent.current) return
      sent.current = text
      commit(decision.text)
    }
    const remove = pending?.add(finish)
    return () => {
      remove?.()
      finish()
    }
  }, [pending])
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
