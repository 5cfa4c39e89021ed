import { useEffect, useRef, useState, type ComponentProps } from 'react'
import { Input } from './input'

/** The number a field's text stands for; an empty field reads as 0. */
export function fieldNumber(text: string): number {
  return text.trim() === '' ? 0 : Number(text)
}

export interface NumberFieldProps extends Omit<ComponentProps<'input'>, 'value' | 'onChange' | 'type'> {
  /** The stored value, shown whenever no draft is held. */
  value: number
  /** Receives the entered number unclamped; the owner clamps and stores it. */
  onCommit: (value: number) => void
}

/**
 * A number field that keeps its draft text while it has the focus, so every value can be typed, and
 * commits on blur, Enter, each arrow-key or spinner step, and when it goes away with a draft held.
 */
export function NumberField({ value, onCommit, onBlur, onKeyDown, ...props }: NumberFieldProps) {
  const [draft, setDraft] = useState<string | null>(null)
  const held = useRef<string | null>(null)
  const commitRef = useRef(onCommit)
  commitRef.current = onCommit

  const hold = (text: string | null) => {
    held.current = text
    setDraft(text)
  }
  const commit = (text: string) => {
    hold(null)
    commitRef.current(fieldNumber(text))
  }

  // A dialog closed by Escape or an outside press unmounts the field without a blur.
  useEffect(
    () => () => {
      if (held.current !== null) commitRef.current(fieldNumber(held.current))
    },
    [],
  )

  return (
    <Input
      {...props}
      type="number"
      value={draft ?? String(value)}
      onChange={(event) => {
        const text = event.target.value
        // Typing arrives as an input event with a kind; a spinner or arrow-key step has none.
        const native = event.nativeEvent as InputEvent
        const typed = typeof native.inputType === 'string' && native.inputType !== ''
        if (typed) hold(text)
        else commit(text)
      }}
      onKeyDown={(event) => {
        onKeyDown?.(event)
        if (event.key === 'Enter' && !event.nativeEvent.isComposing && held.current !== null) commit(held.current)
      }}
      onBlur={(event) => {
        onBlur?.(event)
        if (held.current !== null) commit(held.current)
      }}
    />
  )
}
