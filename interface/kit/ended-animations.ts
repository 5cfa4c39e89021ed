// WebKit never frees a script animation (`element.animate`) that has ended, cancelled or finished, while it keeps its
// timeline and its effect: about 10 kB each, so the motion library's animations added megabytes a minute to a web
// process that lived for hours. Taking both away once the animation has ended lets WebKit free it.

/** Whether an ended animation can give up its effect without changing what shows. */
function releasable(animation: Animation): boolean {
  if (animation.playState === 'idle') return true
  if (animation.playState !== 'finished') return false
  const effect = animation.effect
  const fill = effect?.getTiming().fill
  // A forward fill keeps showing the end; without a connected target nothing shows it.
  const target = effect && 'target' in effect ? (effect as KeyframeEffect).target : null
  return !(fill === 'forwards' || fill === 'both') || !target?.isConnected
}

const release = (event: Event) => {
  const animation = event.target as Animation
  // The event arrives a frame after the end; an animation played again since keeps its effect.
  if (!animation.effect || !releasable(animation)) return
  animation.effect = null
  animation.timeline = null
  // Listeners would keep a released animation alive in Chromium.
  animation.removeEventListener('cancel', release)
  animation.removeEventListener('finish', release)
}

/** Every animation made through `target`'s `Element.animate` gives up its effect and timeline when it ends. */
export function releaseEndedAnimations(target: typeof globalThis): void {
  const prototype = target.Element.prototype
  const animate = prototype.animate
  if (typeof animate !== 'function') return
  prototype.animate = function (this: Element, ...args: Parameters<Element['animate']>) {
    const animation = animate.apply(this, args)
    animation.addEventListener('cancel', release)
    animation.addEventListener('finish', release)
    return animation
  }
}
