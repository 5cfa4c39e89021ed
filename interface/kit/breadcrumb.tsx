import {
  Component,
  useEffect,
  useId,
  useRef,
  type ComponentProps,
  type CSSProperties,
  type ReactElement,
  type ReactNode,
  type Ref,
  type RefObject,
} from 'react'
import { AnimatePresence, LayoutGroup, motion, useIsPresent, type HTMLMotionProps } from 'motion/react'
import { ChevronRightIcon } from 'lucide-react'
import { cn } from './cn'
import { easeOut, useMotionOff, springLayout } from './motion'

export function Breadcrumb({ className, ...props }: ComponentProps<'nav'>) {
  return (
    // Its own layout scope, so items of two breadcrumbs never glide into each other.
    <LayoutGroup id={useId()}>
      <nav aria-label="Breadcrumb" data-slot="breadcrumb" className={cn('min-w-0', className)} {...props} />
    </LayoutGroup>
  )
}

export interface BreadcrumbListProps extends ComponentProps<'ol'> {
  /** Accepted for callers; every item is always shown. */
  maxItems?: number
  overflowLabel?: string
}

export function BreadcrumbList({
  className,
  children,
  maxItems: _maxItems = 4,
  overflowLabel: _overflowLabel = 'Show hidden paths',
  ...props
}: BreadcrumbListProps) {
  return (
    <ol
      data-slot="breadcrumb-list"
      className={cn('relative flex flex-wrap items-center gap-1 text-sm break-words', className)}
      {...props}
    >
      {/* A leaving item takes itself out of the flow (see HoldPlace); the library's own pop-out mode would add and
          drop a style sheet per leaving item, which WebKit never gives the memory of back. */}
      <AnimatePresence initial={false}>
        {children}
      </AnimatePresence>
    </ol>
  )
}

interface Box {
  top: number
  left: number
  width: number
  height: number
}

const placed = ['position', 'top', 'left', 'width', 'height'] as const

/** Pins a leaving item absolutely where it stood, measured before the commit that marks it leaving, so the rest of
 *  the list closes the gap at once while it fades. Inline styles, not a style sheet. */
class HoldPlace extends Component<{ present: boolean; element: RefObject<HTMLElement | null>; children: ReactNode }> {
  override getSnapshotBeforeUpdate(previous: { present: boolean }): Box | null {
    const element = this.props.element.current
    if (!element || !previous.present || this.props.present) return null
    const style = getComputedStyle(element)
    return {
      top: element.offsetTop,
      left: element.offsetLeft,
      width: parseFloat(style.width),
      height: parseFloat(style.height),
    }
  }

  override componentDidUpdate(previous: { present: boolean }, _state: unknown, box: Box | null) {
    const element = this.props.element.current
    if (!element) return
    if (box) {
      element.style.position = 'absolute'
      element.style.top = `${box.top}px`
      element.style.left = `${box.left}px`
      element.style.width = `${box.width}px`
      element.style.height = `${box.height}px`
    } else if (!previous.present && this.props.present) {
      for (const property of placed) element.style.removeProperty(property)
    }
  }

  override render() {
    return this.props.children
  }
}

export type BreadcrumbItemProps = Omit<HTMLMotionProps<'li'>, 'ref'> & { ref?: Ref<HTMLLIElement> }

export function BreadcrumbItem({ className, style, ref, ...props }: BreadcrumbItemProps) {
  const present = useIsPresent()
  const still = useMotionOff()
  const own = useRef<HTMLLIElement | null>(null)

  // While present the last width is kept on the element, so a leaving item holds it out of the flow. The observer
  // reports the first width after the browser's own layout, so a new item forces none.
  useEffect(() => {
    const element = own.current
    if (!present || !element) return
    const observer = new ResizeObserver(([entry]) =>
      element.style.setProperty('--breadcrumb-exit-width', `${entry.borderBoxSize[0].inlineSize}px`),
    )
    observer.observe(element)
    return () => observer.disconnect()
  }, [present])

  const setRef = (element: HTMLLIElement | null) => {
    own.current = element
    if (typeof ref === 'function') ref(element)
    else if (ref) ref.current = element
  }

  const offset = still ? 0 : 6
  const leaving: CSSProperties = present ? {} : { pointerEvents: 'none', minWidth: 'var(--breadcrumb-exit-width)' }
  return (
    <HoldPlace present={present} element={own}>
      <motion.li
        ref={setRef}
        data-slot="breadcrumb-item"
        layout={still ? false : 'position'}
        initial={{ opacity: 0, y: offset }}
        animate={{ opacity: 1, y: 0 }}
        exit={{ opacity: 0, y: offset }}
        transition={still ? { duration: 0 } : { duration: 0.2, ease: easeOut, layout: springLayout }}
        inert={!present}
        aria-hidden={present ? undefined : true}
        className={cn('inline-flex max-w-full min-w-0 items-center gap-1', className)}
        style={{ ...style, ...leaving }}
        {...props}
      />
    </HoldPlace>
  )
}

export interface BreadcrumbLinkProps extends ComponentProps<'a'> {
  /** Draws something else (a button) with the link's attributes, class included. */
  render?: (props: ComponentProps<'a'>) => ReactElement
}

export function BreadcrumbLink({ className, render, ...props }: BreadcrumbLinkProps) {
  const attributes: ComponentProps<'a'> = {
    'data-slot': 'breadcrumb-link',
    className: cn(
      "inline-flex min-h-8 items-center gap-1.5 rounded-[calc(var(--radius)*0.8)] px-2 font-medium text-muted-foreground transition-[background-color,color] duration-150 hover:bg-muted/60 hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 [&_svg:not([class*='size-'])]:size-3.5",
      className,
    ),
    ...props,
  } as ComponentProps<'a'>
  return render ? render(attributes) : <a {...attributes} />
}

export function BreadcrumbSeparator({ className, children, ...props }: ComponentProps<'li'>) {
  return (
    <li
      data-slot="breadcrumb-separator"
      data-breadcrumb-separator=""
      role="presentation"
      aria-hidden="true"
      className={cn('flex shrink-0 items-center justify-center text-muted-foreground/50 [&>svg]:size-3.5', className)}
      {...props}
    >
      {children ?? <ChevronRightIcon className="rtl:rotate-180" />}
    </li>
  )
}
