// A title typed at once after a click that opened a menu of buttons goes to the menu, not to a field: its keys must
// neither press an entry nor, once the menu has closed, reach the page's shortcuts beneath.
import { isTypingField } from './typed-focus'

/** A pause in typing this long ends the run of keys typed at a menu. */
export const typingPauseMs = 1000

export interface TypedKeysHold {
  /**
   * The menu has closed: keys typed on from the last key or press of the run at it are held until the typing pauses
   * or a pointer is pressed.
   */
  closed(): void
  /** Stops holding at once. */
  stop(): void
}

const typesCharacter = (event: KeyboardEvent) => event.key.length === 1 && !event.ctrlKey && !event.metaKey

/**
 * Holds the keys typed while a menu is open and those that go on after it closed: each is prevented, so no button
 * presses and no shortcut acts on it. A Space on its own in the menu still presses the focused entry; a field that
 * takes text always gets its keys. `surface` is the menu's element while it is open; `openedAt` the moment it opened,
 * on the clock of the events' time stamps.
 */
export function holdTypedKeys(target: Window, surface: () => Element | null, openedAt = target.performance.now()): TypedKeysHold {
  let open = true
  // When the run's last character and last key of any kind were made; a busy view may hand them over later.
  let lastTyped = -Infinity
  let lastKey = -Infinity

  const onKeyDown = (event: KeyboardEvent) => {
    if (isTypingField(event.target instanceof Element ? event.target : null)) return
    const inside = open && event.target instanceof Node && surface()?.contains(event.target) === true
    if (!typesCharacter(event)) {
      // Escape or Enter in the menu closes it: keys typed straight after it still belong to the menu.
      if (inside) lastKey = event.timeStamp
      return
    }
    if (!open && event.timeStamp - lastKey >= typingPauseMs) {
      stop()
      return
    }
    const fresh = event.timeStamp - lastTyped >= typingPauseMs
    lastTyped = event.timeStamp
    lastKey = Math.max(lastKey, event.timeStamp)
    if (inside && event.key === ' ' && fresh) return
    event.preventDefault()
  }
  // A press soon after the opening or the last key (a double-click's second) is part of the run; a later one is a click away.
  const onPress = (event: PointerEvent) => {
    if (!open) stop()
    else if (event.timeStamp - Math.max(openedAt, lastKey) < typingPauseMs) lastKey = Math.max(lastKey, event.timeStamp)
    else lastKey = -Infinity
  }

  function stop() {
    target.removeEventListener('keydown', onKeyDown, true)
    target.removeEventListener('pointerdown', onPress, true)
  }

  target.addEventListener('keydown', onKeyDown, true)
  target.addEventListener('pointerdown', onPress, true)
  return {
    closed() {
      open = false
      if (lastKey === -Infinity) stop()
    },
    stop,
  }
}
