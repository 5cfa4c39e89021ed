// Tailwind CSS 4's utility classes sorted into groups of classes that set the same properties,
// and which groups override which. Read by the class-name merger in cn.ts.

export type Validator = (value: string) => boolean

/** A class definition: a literal suffix ('' = the prefix itself), a value validator, or nested prefixes. */
export type ClassDef = string | Validator | { [prefix: string]: readonly ClassDef[] }

// ---- Value validators -----------------------------------------------------------------------

const arbitraryValue = /^\[(?:([a-z0-9_][\w-]*):)?(.+)\]$/i
const arbitraryVariable = /^\((?:([a-z0-9_][\w-]*):)?(.+)\)$/i
const fraction = /^\d+(?:\.\d+)?\/\d+(?:\.\d+)?$/
const tshirt = /^(?:\d+(?:\.\d+)?)?(?:xs|sm|md|lg|xl)$/
const lengthUnit =
  /\d(?:%|px|r?em|[sdl]?v(?:[hwib]|min|max)|pt|pc|in|cm|mm|cap|ch|ex|r?lh|cq(?:w|h|i|b|min|max))|\b(?:calc|min|max|clamp)\(.+\)|^0$/
const colorFunction = /^(?:rgba?|hsla?|hwb|(?:ok)?(?:lab|lch)|color-mix)\(.+\)$/
const imageFunction = /^(?:(?:repeating-)?(?:linear|radial|conic)-gradient|url|image(?:-set)?|cross-fade|element)\(.+\)$/
const shadowValue = /^(?:inset_)?-?(?:\d*\.?\d+[a-z]+|0)_-?(?:\d*\.?\d+[a-z]+|0)/

export const isAny: Validator = () => true
export const isArbitraryValue: Validator = (value) => arbitraryValue.test(value)
export const isArbitraryVariable: Validator = (value) => arbitraryVariable.test(value)
export const isAnyNonArbitrary: Validator = (value) => !isArbitraryValue(value) && !isArbitraryVariable(value)
export const isFraction: Validator = (value) => fraction.test(value)
export const isNumber: Validator = (value) => value !== '' && !Number.isNaN(Number(value))
export const isInteger: Validator = (value) => value !== '' && Number.isInteger(Number(value))
export const isPercent: Validator = (value) => value.endsWith('%') && isNumber(value.slice(0, -1))
export const isTshirtSize: Validator = (value) => tshirt.test(value)

const isLength = (value: string) => lengthUnit.test(value) && !colorFunction.test(value)

// A bracketed or parenthesised value of one type: a type label decides; without a label, the content.
function typed(pattern: RegExp, labels: readonly string[], unlabelled: (content: string) => boolean): Validator {
  return (value) => {
    const match = pattern.exec(value)
    if (!match) return false
    return match[1] ? labels.includes(match[1]) : unlabelled(match[2])
  }
}

const never = () => false
const always = () => true

export const isArbitraryLength = typed(arbitraryValue, ['length'], isLength)
export const isArbitraryNumber = typed(arbitraryValue, ['number'], isNumber)
export const isArbitraryWeight = typed(arbitraryValue, ['number', 'weight'], always)
export const isArbitraryFamilyName = typed(arbitraryValue, ['family-name'], never)
export const isArbitraryPosition = typed(arbitraryValue, ['position', 'percentage'], never)
export const isArbitrarySize = typed(arbitraryValue, ['length', 'size', 'bg-size'], never)
export const isArbitraryImage = typed(arbitraryValue, ['image', 'url'], (content) => imageFunction.test(content))
export const isArbitraryShadow = typed(arbitraryValue, ['shadow'], (content) => shadowValue.test(content))
export const isArbitraryVariableLength = typed(arbitraryVariable, ['length'], never)
export const isArbitraryVariableFamilyName = typed(arbitraryVariable, ['family-name'], never)
export const isArbitraryVariablePosition = typed(arbitraryVariable, ['position', 'percentage'], never)
export const isArbitraryVariableSize = typed(arbitraryVariable, ['length', 'size', 'bg-size'], never)
export const isArbitraryVariableImage = typed(arbitraryVariable, ['image', 'url'], never)
export const isArbitraryVariableShadow = typed(arbitraryVariable, ['shadow'], always)
export const isArbitraryVariableWeight = typed(arbitraryVariable, ['number', 'weight'], always)

// ---- Scales ---------------------------------------------------------------------------------

const arbitrary = [isArbitraryVariable, isArbitraryValue] as const
const spacing = [isNumber, 'px', ...arbitrary] as const
const inset = [isFraction, 'full', 'auto', ...spacing] as const
const margin = ['auto', ...spacing] as const
const sizing = [isFraction, 'auto', 'full', 'dvw', 'dvh', 'lvw', 'lvh', 'svw', 'svh', 'min', 'max', 'fit', ...spacing] as const
const color = [isAny] as const
const radius = ['', 'none', 'full', isTshirtSize, ...arbitrary] as const
const borderWidth = ['', isNumber, isArbitraryVariableLength, isArbitraryLength] as const
const lineStyle = ['solid', 'dashed', 'dotted', 'double', 'hidden', 'none'] as const
const blendModes = [
  'normal', 'multiply', 'screen', 'overlay', 'darken', 'lighten', 'color-dodge', 'color-burn', 'hard-light',
  'soft-light', 'difference', 'exclusion', 'hue', 'saturation', 'color', 'luminosity',
] as const
const positions = [
  'center', 'top', 'bottom', 'left', 'right', 'top-left', 'left-top', 'top-right', 'right-top',
  'bottom-right', 'right-bottom', 'bottom-left', 'left-bottom',
] as const
const alignContent = ['start', 'end', 'center', 'between', 'around', 'evenly', 'stretch', 'baseline', 'center-safe', 'end-safe'] as const
const alignItems = ['start', 'end', 'center', 'stretch', 'center-safe', 'end-safe', { baseline: ['', 'last'] }] as const
const alignSelf = ['auto', ...alignItems] as const
const gridLine = [isInteger, 'auto', ...arbitrary] as const
const gridSpan = ['auto', { span: ['full', isInteger, ...arbitrary] }, isInteger, ...arbitrary] as const
const gridTemplate = [isInteger, 'none', 'subgrid', ...arbitrary] as const
const autoTrack = ['auto', 'min', 'max', 'fr', ...arbitrary] as const
const overflow = ['auto', 'hidden', 'clip', 'visible', 'scroll'] as const
const overscroll = ['auto', 'contain', 'none'] as const
const breaks = ['auto', 'avoid', 'all', 'avoid-page', 'page', 'left', 'right', 'column'] as const
const filterAmount = ['', isNumber, ...arbitrary] as const
const blur = ['', 'none', isTshirtSize, ...arbitrary] as const
const rotate = ['none', isNumber, ...arbitrary] as const
const scale = ['none', isNumber, ...arbitrary] as const
const skew = [isNumber, ...arbitrary] as const
const translate = [isFraction, 'full', ...spacing] as const
const bgPosition = [...positions, isArbitraryVariablePosition, isArbitraryPosition, { position: arbitrary }] as const
const bgSize = ['auto', 'cover', 'contain', isArbitraryVariableSize, isArbitrarySize, { size: arbitrary }] as const
const gradientStop = [isPercent, isArbitraryVariableLength, isArbitraryLength] as const
const sides = ['t', 'tr', 'r', 'br', 'b', 'bl', 'l', 'tl'] as const
const maskPosition = [...positions, ...arbitrary] as const
const maskEdge = [isNumber, ...gradientStop] as const

// ---- Groups, in lookup priority: at one prefix, validators are tried in this order ---------

export const classGroups: readonly (readonly [name: string, defs: readonly ClassDef[]])[] = [
  // Layout
  ['aspect', [{ aspect: ['auto', 'square', isFraction, ...arbitrary, 'video'] }]],
  ['container', ['container']],
  ['columns', [{ columns: [isNumber, ...arbitrary, isTshirtSize, '3xs', '2xs'] }]],
  ['break-after', [{ 'break-after': breaks }]],
  ['break-before', [{ 'break-before': breaks }]],
  ['break-inside', [{ 'break-inside': ['auto', 'avoid', 'avoid-page', 'avoid-column'] }]],
  ['box-decoration', [{ 'box-decoration': ['slice', 'clone'] }]],
  ['box', [{ box: ['border', 'content'] }]],
  ['display', [
    'block', 'inline-block', 'inline', 'flex', 'inline-flex', 'table', 'inline-table', 'table-caption', 'table-cell',
    'table-column', 'table-column-group', 'table-footer-group', 'table-header-group', 'table-row-group', 'table-row',
    'flow-root', 'grid', 'inline-grid', 'contents', 'list-item', 'hidden',
  ]],
  ['sr', ['sr-only', 'not-sr-only']],
  ['float', [{ float: ['right', 'left', 'none', 'start', 'end'] }]],
  ['clear', [{ clear: ['left', 'right', 'both', 'none', 'start', 'end'] }]],
  ['isolation', ['isolate', 'isolation-auto']],
  ['object-fit', [{ object: ['contain', 'cover', 'fill', 'none', 'scale-down'] }]],
  ['object-position', [{ object: [...positions, ...arbitrary] }]],
  ['overflow', [{ overflow }]],
  ['overflow-x', [{ 'overflow-x': overflow }]],
  ['overflow-y', [{ 'overflow-y': overflow }]],
  ['overscroll', [{ overscroll }]],
  ['overscroll-x', [{ 'overscroll-x': overscroll }]],
  ['overscroll-y', [{ 'overscroll-y': overscroll }]],
  ['position', ['static', 'fixed', 'absolute', 'relative', 'sticky']],
  ['inset', [{ inset }]],
  ['inset-x', [{ 'inset-x': inset }]],
  ['inset-y', [{ 'inset-y': inset }]],
  ['start', [{ start: inset }]],
  ['end', [{ end: inset }]],
  ['top', [{ top: inset }]],
  ['right', [{ right: inset }]],
  ['bottom', [{ bottom: inset }]],
  ['left', [{ left: inset }]],
  ['visibility', ['visible', 'invisible', 'collapse']],
  ['z', [{ z: [isInteger, 'auto', ...arbitrary] }]],

  // Flexbox and grid
  ['basis', [{ basis: [isFraction, 'full', 'auto', isTshirtSize, '3xs', '2xs', ...spacing] }]],
  ['flex-direction', [{ flex: ['row', 'row-reverse', 'col', 'col-reverse'] }]],
  ['flex-wrap', [{ flex: ['nowrap', 'wrap', 'wrap-reverse'] }]],
  ['flex', [{ flex: [isNumber, isFraction, 'auto', 'initial', 'none', ...arbitrary] }]],
  ['grow', [{ grow: ['', isNumber, ...arbitrary] }]],
  ['shrink', [{ shrink: ['', isNumber, ...arbitrary] }]],
  ['order', [{ order: [isInteger, 'first', 'last', 'none', ...arbitrary] }]],
  ['grid-cols', [{ 'grid-cols': gridTemplate }]],
  ['col-start-end', [{ col: gridSpan }]],
  ['col-start', [{ 'col-start': gridLine }]],
  ['col-end', [{ 'col-end': gridLine }]],
  ['grid-rows', [{ 'grid-rows': gridTemplate }]],
  ['row-start-end', [{ row: gridSpan }]],
  ['row-start', [{ 'row-start': gridLine }]],
  ['row-end', [{ 'row-end': gridLine }]],
  ['grid-flow', [{ 'grid-flow': ['row', 'col', 'dense', 'row-dense', 'col-dense'] }]],
  ['auto-cols', [{ 'auto-cols': autoTrack }]],
  ['auto-rows', [{ 'auto-rows': autoTrack }]],
  ['gap', [{ gap: spacing }]],
  ['gap-x', [{ 'gap-x': spacing }]],
  ['gap-y', [{ 'gap-y': spacing }]],
  ['justify-content', [{ justify: [...alignContent, 'normal'] }]],
  ['justify-items', [{ 'justify-items': [...alignItems, 'normal'] }]],
  ['justify-self', [{ 'justify-self': alignSelf }]],
  ['align-content', [{ content: ['normal', ...alignContent] }]],
  ['align-items', [{ items: alignItems }]],
  ['align-self', [{ self: alignSelf }]],
  ['place-content', [{ 'place-content': alignContent }]],
  ['place-items', [{ 'place-items': [...alignItems, 'baseline'] }]],
  ['place-self', [{ 'place-self': alignSelf }]],

  // Spacing
  ['p', [{ p: spacing }]],
  ['px', [{ px: spacing }]],
  ['py', [{ py: spacing }]],
  ['ps', [{ ps: spacing }]],
  ['pe', [{ pe: spacing }]],
  ['pt', [{ pt: spacing }]],
  ['pr', [{ pr: spacing }]],
  ['pb', [{ pb: spacing }]],
  ['pl', [{ pl: spacing }]],
  ['m', [{ m: margin }]],
  ['mx', [{ mx: margin }]],
  ['my', [{ my: margin }]],
  ['ms', [{ ms: margin }]],
  ['me', [{ me: margin }]],
  ['mt', [{ mt: margin }]],
  ['mr', [{ mr: margin }]],
  ['mb', [{ mb: margin }]],
  ['ml', [{ ml: margin }]],
  ['space-x', [{ 'space-x': spacing }]],
  ['space-x-reverse', ['space-x-reverse']],
  ['space-y', [{ 'space-y': spacing }]],
  ['space-y-reverse', ['space-y-reverse']],

  // Sizing
  ['size', [{ size: sizing }]],
  ['w', [{ w: [isTshirtSize, '3xs', '2xs', 'screen', ...sizing] }]],
  ['min-w', [{ 'min-w': [isTshirtSize, '3xs', '2xs', 'screen', 'none', ...sizing] }]],
  ['max-w', [{ 'max-w': [isTshirtSize, '3xs', '2xs', 'screen', 'none', 'prose', { screen: [isTshirtSize] }, ...sizing] }]],
  ['h', [{ h: ['screen', 'lh', ...sizing] }]],
  ['min-h', [{ 'min-h': ['screen', 'lh', 'none', ...sizing] }]],
  ['max-h', [{ 'max-h': ['screen', 'lh', ...sizing] }]],

  // Typography
  ['font-size', [{ text: ['base', isTshirtSize, isArbitraryVariableLength, isArbitraryLength] }]],
  ['font-smoothing', ['antialiased', 'subpixel-antialiased']],
  ['font-style', ['italic', 'not-italic']],
  ['font-weight', [{ font: ['thin', 'extralight', 'light', 'normal', 'medium', 'semibold', 'bold', 'extrabold', 'black', isArbitraryVariableWeight, isArbitraryWeight] }]],
  ['font-stretch', [{ 'font-stretch': ['ultra-condensed', 'extra-condensed', 'condensed', 'semi-condensed', 'normal', 'semi-expanded', 'expanded', 'extra-expanded', 'ultra-expanded', isPercent, isArbitraryValue] }]],
  ['font-family', [{ font: [isArbitraryVariableFamilyName, isArbitraryFamilyName, isAnyNonArbitrary] }]],
  ['fvn-normal', ['normal-nums']],
  ['fvn-ordinal', ['ordinal']],
  ['fvn-slashed-zero', ['slashed-zero']],
  ['fvn-figure', ['lining-nums', 'oldstyle-nums']],
  ['fvn-spacing', ['proportional-nums', 'tabular-nums']],
  ['fvn-fraction', ['diagonal-fractions', 'stacked-fractions']],
  ['tracking', [{ tracking: ['tighter', 'tight', 'normal', 'wide', 'wider', 'widest', ...arbitrary] }]],
  ['line-clamp', [{ 'line-clamp': [isNumber, 'none', isArbitraryVariable, isArbitraryNumber] }]],
  ['leading', [{ leading: ['none', 'tight', 'snug', 'normal', 'relaxed', 'loose', ...spacing] }]],
  ['list-image', [{ 'list-image': ['none', ...arbitrary] }]],
  ['list-style-position', [{ list: ['inside', 'outside'] }]],
  ['list-style-type', [{ list: ['disc', 'decimal', 'none', ...arbitrary] }]],
  ['text-alignment', [{ text: ['left', 'center', 'right', 'justify', 'start', 'end'] }]],
  ['placeholder-color', [{ placeholder: color }]],
  ['text-color', [{ text: color }]],
  ['text-decoration', ['underline', 'overline', 'line-through', 'no-underline']],
  ['text-decoration-style', [{ decoration: [...lineStyle.filter((style) => style !== 'hidden' && style !== 'none'), 'wavy'] }]],
  ['text-decoration-thickness', [{ decoration: [isNumber, 'from-font', 'auto', isArbitraryVariable, isArbitraryLength] }]],
  ['text-decoration-color', [{ decoration: color }]],
  ['underline-offset', [{ 'underline-offset': [isNumber, 'auto', ...arbitrary] }]],
  ['text-transform', ['uppercase', 'lowercase', 'capitalize', 'normal-case']],
  ['text-overflow', ['truncate', 'text-ellipsis', 'text-clip']],
  ['text-wrap', [{ text: ['wrap', 'nowrap', 'balance', 'pretty'] }]],
  ['indent', [{ indent: spacing }]],
  ['vertical-align', [{ align: ['baseline', 'top', 'middle', 'bottom', 'text-top', 'text-bottom', 'sub', 'super', ...arbitrary] }]],
  ['whitespace', [{ whitespace: ['normal', 'nowrap', 'pre', 'pre-line', 'pre-wrap', 'break-spaces'] }]],
  ['break', [{ break: ['normal', 'words', 'all', 'keep'] }]],
  ['wrap', [{ wrap: ['break-word', 'anywhere', 'normal'] }]],
  ['hyphens', [{ hyphens: ['none', 'manual', 'auto'] }]],
  ['content', [{ content: ['none', ...arbitrary] }]],

  // Backgrounds
  ['bg-attachment', [{ bg: ['fixed', 'local', 'scroll'] }]],
  ['bg-clip', [{ 'bg-clip': ['border', 'padding', 'content', 'text'] }]],
  ['bg-origin', [{ 'bg-origin': ['border', 'padding', 'content'] }]],
  ['bg-position', [{ bg: bgPosition }]],
  ['bg-repeat', [{ bg: ['no-repeat', { repeat: ['', 'x', 'y', 'space', 'round'] }] }]],
  ['bg-size', [{ bg: bgSize }]],
  ['bg-image', [{
    bg: [
      'none',
      { linear: [{ to: sides }, isInteger, ...arbitrary], radial: ['', ...arbitrary], conic: [isInteger, ...arbitrary] },
      { 'gradient-to': sides },
      isArbitraryVariableImage,
      isArbitraryImage,
    ],
  }]],
  ['bg-color', [{ bg: color }]],
  ['gradient-from-pos', [{ from: gradientStop }]],
  ['gradient-via-pos', [{ via: gradientStop }]],
  ['gradient-to-pos', [{ to: gradientStop }]],
  ['gradient-from', [{ from: color }]],
  ['gradient-via', [{ via: color }]],
  ['gradient-to', [{ to: color }]],

  // Borders
  ['rounded', [{ rounded: radius }]],
  ['rounded-s', [{ 'rounded-s': radius }]],
  ['rounded-e', [{ 'rounded-e': radius }]],
  ['rounded-t', [{ 'rounded-t': radius }]],
  ['rounded-r', [{ 'rounded-r': radius }]],
  ['rounded-b', [{ 'rounded-b': radius }]],
  ['rounded-l', [{ 'rounded-l': radius }]],
  ['rounded-ss', [{ 'rounded-ss': radius }]],
  ['rounded-se', [{ 'rounded-se': radius }]],
  ['rounded-ee', [{ 'rounded-ee': radius }]],
  ['rounded-es', [{ 'rounded-es': radius }]],
  ['rounded-tl', [{ 'rounded-tl': radius }]],
  ['rounded-tr', [{ 'rounded-tr': radius }]],
  ['rounded-br', [{ 'rounded-br': radius }]],
  ['rounded-bl', [{ 'rounded-bl': radius }]],
  ['border-w', [{ border: borderWidth }]],
  ['border-w-x', [{ 'border-x': borderWidth }]],
  ['border-w-y', [{ 'border-y': borderWidth }]],
  ['border-w-s', [{ 'border-s': borderWidth }]],
  ['border-w-e', [{ 'border-e': borderWidth }]],
  ['border-w-t', [{ 'border-t': borderWidth }]],
  ['border-w-r', [{ 'border-r': borderWidth }]],
  ['border-w-b', [{ 'border-b': borderWidth }]],
  ['border-w-l', [{ 'border-l': borderWidth }]],
  ['divide-x', [{ 'divide-x': borderWidth }]],
  ['divide-x-reverse', ['divide-x-reverse']],
  ['divide-y', [{ 'divide-y': borderWidth }]],
  ['divide-y-reverse', ['divide-y-reverse']],
  ['border-style', [{ border: lineStyle }]],
  ['divide-style', [{ divide: lineStyle }]],
  ['border-color', [{ border: color }]],
  ['border-color-x', [{ 'border-x': color }]],
  ['border-color-y', [{ 'border-y': color }]],
  ['border-color-s', [{ 'border-s': color }]],
  ['border-color-e', [{ 'border-e': color }]],
  ['border-color-t', [{ 'border-t': color }]],
  ['border-color-r', [{ 'border-r': color }]],
  ['border-color-b', [{ 'border-b': color }]],
  ['border-color-l', [{ 'border-l': color }]],
  ['divide-color', [{ divide: color }]],
  ['outline-style', [{ outline: [...lineStyle, 'none', 'hidden'] }]],
  ['outline-offset', [{ 'outline-offset': [isNumber, ...arbitrary] }]],
  ['outline-w', [{ outline: ['', isNumber, isArbitraryVariableLength, isArbitraryLength] }]],
  ['outline-color', [{ outline: color }]],

  // Effects
  ['shadow', [{ shadow: ['', 'none', isTshirtSize, '2xs', isArbitraryVariableShadow, isArbitraryShadow] }]],
  ['shadow-color', [{ shadow: color }]],
  ['inset-shadow', [{ 'inset-shadow': ['none', isTshirtSize, '2xs', isArbitraryVariableShadow, isArbitraryShadow] }]],
  ['inset-shadow-color', [{ 'inset-shadow': color }]],
  ['ring-w', [{ ring: borderWidth }]],
  ['ring-w-inset', ['ring-inset']],
  ['ring-color', [{ ring: color }]],
  ['ring-offset-w', [{ 'ring-offset': [isNumber, isArbitraryLength] }]],
  ['ring-offset-color', [{ 'ring-offset': color }]],
  ['inset-ring-w', [{ 'inset-ring': borderWidth }]],
  ['inset-ring-color', [{ 'inset-ring': color }]],
  ['text-shadow', [{ 'text-shadow': ['none', isTshirtSize, '2xs', isArbitraryVariableShadow, isArbitraryShadow] }]],
  ['text-shadow-color', [{ 'text-shadow': color }]],
  ['opacity', [{ opacity: [isNumber, ...arbitrary] }]],
  ['mix-blend', [{ 'mix-blend': [...blendModes, 'plus-darker', 'plus-lighter'] }]],
  ['bg-blend', [{ 'bg-blend': blendModes }]],
  ['mask-clip', [{ 'mask-clip': ['border', 'padding', 'content', 'fill', 'stroke', 'view'] }, 'mask-no-clip']],
  ['mask-composite', [{ mask: ['add', 'subtract', 'intersect', 'exclude'] }]],
  ['mask-image-linear-pos', [{ 'mask-linear': [isNumber] }]],
  ['mask-image-linear-from-pos', [{ 'mask-linear-from': maskEdge }]],
  ['mask-image-linear-to-pos', [{ 'mask-linear-to': maskEdge }]],
  ['mask-image-linear-from-color', [{ 'mask-linear-from': color }]],
  ['mask-image-linear-to-color', [{ 'mask-linear-to': color }]],
  ['mask-image-t-from-pos', [{ 'mask-t-from': maskEdge }]],
  ['mask-image-t-to-pos', [{ 'mask-t-to': maskEdge }]],
  ['mask-image-t-from-color', [{ 'mask-t-from': color }]],
  ['mask-image-t-to-color', [{ 'mask-t-to': color }]],
  ['mask-image-r-from-pos', [{ 'mask-r-from': maskEdge }]],
  ['mask-image-r-to-pos', [{ 'mask-r-to': maskEdge }]],
  ['mask-image-r-from-color', [{ 'mask-r-from': color }]],
  ['mask-image-r-to-color', [{ 'mask-r-to': color }]],
  ['mask-image-b-from-pos', [{ 'mask-b-from': maskEdge }]],
  ['mask-image-b-to-pos', [{ 'mask-b-to': maskEdge }]],
  ['mask-image-b-from-color', [{ 'mask-b-from': color }]],
  ['mask-image-b-to-color', [{ 'mask-b-to': color }]],
  ['mask-image-l-from-pos', [{ 'mask-l-from': maskEdge }]],
  ['mask-image-l-to-pos', [{ 'mask-l-to': maskEdge }]],
  ['mask-image-l-from-color', [{ 'mask-l-from': color }]],
  ['mask-image-l-to-color', [{ 'mask-l-to': color }]],
  ['mask-image-x-from-pos', [{ 'mask-x-from': maskEdge }]],
  ['mask-image-x-to-pos', [{ 'mask-x-to': maskEdge }]],
  ['mask-image-x-from-color', [{ 'mask-x-from': color }]],
  ['mask-image-x-to-color', [{ 'mask-x-to': color }]],
  ['mask-image-y-from-pos', [{ 'mask-y-from': maskEdge }]],
  ['mask-image-y-to-pos', [{ 'mask-y-to': maskEdge }]],
  ['mask-image-y-from-color', [{ 'mask-y-from': color }]],
  ['mask-image-y-to-color', [{ 'mask-y-to': color }]],
  ['mask-image-radial', [{ 'mask-radial': arbitrary }]],
  ['mask-image-radial-from-pos', [{ 'mask-radial-from': maskEdge }]],
  ['mask-image-radial-to-pos', [{ 'mask-radial-to': maskEdge }]],
  ['mask-image-radial-from-color', [{ 'mask-radial-from': color }]],
  ['mask-image-radial-to-color', [{ 'mask-radial-to': color }]],
  ['mask-image-radial-shape', [{ 'mask-radial': ['circle', 'ellipse'] }]],
  ['mask-image-radial-size', [{ 'mask-radial': [{ closest: ['side', 'corner'], farthest: ['side', 'corner'] }] }]],
  ['mask-image-radial-pos', [{ 'mask-radial-at': positions }]],
  ['mask-image-conic-pos', [{ 'mask-conic': [isNumber] }]],
  ['mask-image-conic-from-pos', [{ 'mask-conic-from': maskEdge }]],
  ['mask-image-conic-to-pos', [{ 'mask-conic-to': maskEdge }]],
  ['mask-image-conic-from-color', [{ 'mask-conic-from': color }]],
  ['mask-image-conic-to-color', [{ 'mask-conic-to': color }]],
  ['mask-mode', [{ mask: ['alpha', 'luminance', 'match'] }]],
  ['mask-origin', [{ 'mask-origin': ['border', 'padding', 'content', 'fill', 'stroke', 'view'] }]],
  ['mask-position', [{ mask: [...maskPosition, isArbitraryVariablePosition, isArbitraryPosition, { position: arbitrary }] }]],
  ['mask-repeat', [{ mask: ['no-repeat', { repeat: ['', 'x', 'y', 'space', 'round'] }] }]],
  ['mask-size', [{ mask: ['auto', 'cover', 'contain', isArbitraryVariableSize, isArbitrarySize, { size: arbitrary }] }]],
  ['mask-type', [{ 'mask-type': ['alpha', 'luminance'] }]],
  ['mask-image', [{ mask: ['none', ...arbitrary] }]],

  // Filters
  ['filter', [{ filter: ['', 'none', ...arbitrary] }]],
  ['blur', [{ blur }]],
  ['brightness', [{ brightness: [isNumber, ...arbitrary] }]],
  ['contrast', [{ contrast: [isNumber, ...arbitrary] }]],
  ['drop-shadow', [{ 'drop-shadow': ['', 'none', isTshirtSize, isArbitraryVariableShadow, isArbitraryShadow] }]],
  ['drop-shadow-color', [{ 'drop-shadow': color }]],
  ['grayscale', [{ grayscale: filterAmount }]],
  ['hue-rotate', [{ 'hue-rotate': [isNumber, ...arbitrary] }]],
  ['invert', [{ invert: filterAmount }]],
  ['saturate', [{ saturate: [isNumber, ...arbitrary] }]],
  ['sepia', [{ sepia: filterAmount }]],
  ['backdrop-filter', [{ 'backdrop-filter': ['', 'none', ...arbitrary] }]],
  ['backdrop-blur', [{ 'backdrop-blur': blur }]],
  ['backdrop-brightness', [{ 'backdrop-brightness': [isNumber, ...arbitrary] }]],
  ['backdrop-contrast', [{ 'backdrop-contrast': [isNumber, ...arbitrary] }]],
  ['backdrop-grayscale', [{ 'backdrop-grayscale': filterAmount }]],
  ['backdrop-hue-rotate', [{ 'backdrop-hue-rotate': [isNumber, ...arbitrary] }]],
  ['backdrop-invert', [{ 'backdrop-invert': filterAmount }]],
  ['backdrop-opacity', [{ 'backdrop-opacity': [isNumber, ...arbitrary] }]],
  ['backdrop-saturate', [{ 'backdrop-saturate': [isNumber, ...arbitrary] }]],
  ['backdrop-sepia', [{ 'backdrop-sepia': filterAmount }]],

  // Tables
  ['border-collapse', [{ border: ['collapse', 'separate'] }]],
  ['border-spacing', [{ 'border-spacing': spacing }]],
  ['border-spacing-x', [{ 'border-spacing-x': spacing }]],
  ['border-spacing-y', [{ 'border-spacing-y': spacing }]],
  ['table-layout', [{ table: ['auto', 'fixed'] }]],
  ['caption', [{ caption: ['top', 'bottom'] }]],

  // Transitions and animation
  ['transition', [{ transition: ['', 'all', 'colors', 'opacity', 'shadow', 'transform', 'none', ...arbitrary] }]],
  ['transition-behavior', [{ transition: ['normal', 'discrete'] }]],
  ['duration', [{ duration: [isNumber, 'initial', ...arbitrary] }]],
  ['ease', [{ ease: ['linear', 'initial', 'in', 'out', 'in-out', ...arbitrary] }]],
  ['delay', [{ delay: [isNumber, ...arbitrary] }]],
  ['animate', [{ animate: ['none', 'spin', 'ping', 'pulse', 'bounce', ...arbitrary] }]],

  // Transforms
  ['backface', [{ backface: ['hidden', 'visible'] }]],
  ['perspective', [{ perspective: ['none', 'dramatic', 'near', 'normal', 'midrange', 'distant', ...arbitrary] }]],
  ['perspective-origin', [{ 'perspective-origin': [...positions, ...arbitrary] }]],
  ['rotate', [{ rotate }]],
  ['rotate-x', [{ 'rotate-x': rotate }]],
  ['rotate-y', [{ 'rotate-y': rotate }]],
  ['rotate-z', [{ 'rotate-z': rotate }]],
  ['scale', [{ scale }]],
  ['scale-x', [{ 'scale-x': scale }]],
  ['scale-y', [{ 'scale-y': scale }]],
  ['scale-z', [{ 'scale-z': scale }]],
  ['scale-3d', ['scale-3d']],
  ['skew', [{ skew }]],
  ['skew-x', [{ 'skew-x': skew }]],
  ['skew-y', [{ 'skew-y': skew }]],
  ['transform', [{ transform: ['', 'none', 'gpu', 'cpu', ...arbitrary] }]],
  ['transform-origin', [{ origin: [...positions, ...arbitrary] }]],
  ['transform-style', [{ transform: ['3d', 'flat'] }]],
  ['translate', [{ translate }]],
  ['translate-x', [{ 'translate-x': translate }]],
  ['translate-y', [{ 'translate-y': translate }]],
  ['translate-z', [{ 'translate-z': translate }]],
  ['translate-none', ['translate-none']],

  // Interactivity
  ['accent', [{ accent: color }]],
  ['appearance', [{ appearance: ['none', 'auto'] }]],
  ['caret-color', [{ caret: color }]],
  ['color-scheme', [{ scheme: ['normal', 'dark', 'light', 'light-dark', 'only-dark', 'only-light'] }]],
  ['cursor', [{ cursor: [isAnyNonArbitrary, ...arbitrary] }]],
  ['field-sizing', [{ 'field-sizing': ['fixed', 'content'] }]],
  ['pointer-events', [{ 'pointer-events': ['auto', 'none'] }]],
  ['resize', [{ resize: ['', 'none', 'x', 'y'] }]],
  ['scroll-behavior', [{ scroll: ['auto', 'smooth'] }]],
  ['scroll-m', [{ 'scroll-m': spacing }]],
  ['scroll-mx', [{ 'scroll-mx': spacing }]],
  ['scroll-my', [{ 'scroll-my': spacing }]],
  ['scroll-ms', [{ 'scroll-ms': spacing }]],
  ['scroll-me', [{ 'scroll-me': spacing }]],
  ['scroll-mt', [{ 'scroll-mt': spacing }]],
  ['scroll-mr', [{ 'scroll-mr': spacing }]],
  ['scroll-mb', [{ 'scroll-mb': spacing }]],
  ['scroll-ml', [{ 'scroll-ml': spacing }]],
  ['scroll-p', [{ 'scroll-p': spacing }]],
  ['scroll-px', [{ 'scroll-px': spacing }]],
  ['scroll-py', [{ 'scroll-py': spacing }]],
  ['scroll-ps', [{ 'scroll-ps': spacing }]],
  ['scroll-pe', [{ 'scroll-pe': spacing }]],
  ['scroll-pt', [{ 'scroll-pt': spacing }]],
  ['scroll-pr', [{ 'scroll-pr': spacing }]],
  ['scroll-pb', [{ 'scroll-pb': spacing }]],
  ['scroll-pl', [{ 'scroll-pl': spacing }]],
  ['snap-align', [{ snap: ['start', 'end', 'center', 'align-none'] }]],
  ['snap-stop', [{ snap: ['normal', 'always'] }]],
  ['snap-type', [{ snap: ['none', 'x', 'y', 'both'] }]],
  ['snap-strictness', [{ snap: ['mandatory', 'proximity'] }]],
  ['touch', [{ touch: ['auto', 'none', 'manipulation'] }]],
  ['touch-x', [{ 'touch-pan': ['x', 'left', 'right'] }]],
  ['touch-y', [{ 'touch-pan': ['y', 'up', 'down'] }]],
  ['touch-pz', ['touch-pinch-zoom']],
  ['select', [{ select: ['none', 'text', 'all', 'auto'] }]],
  ['will-change', [{ 'will-change': ['auto', 'scroll', 'contents', 'transform', ...arbitrary] }]],

  // SVG and accessibility
  ['fill', [{ fill: ['none', ...color] }]],
  ['stroke-w', [{ stroke: [isNumber, isArbitraryVariableLength, isArbitraryLength, isArbitraryNumber] }]],
  ['stroke', [{ stroke: ['none', ...color] }]],
  ['forced-color-adjust', [{ 'forced-color-adjust': ['auto', 'none'] }]],
]

/** Groups that override others: a later class of the key removes earlier classes of the listed groups. */
export const overrides: Readonly<Record<string, readonly string[]>> = {
  overflow: ['overflow-x', 'overflow-y'],
  overscroll: ['overscroll-x', 'overscroll-y'],
  inset: ['inset-x', 'inset-y', 'start', 'end', 'top', 'right', 'bottom', 'left'],
  'inset-x': ['right', 'left'],
  'inset-y': ['top', 'bottom'],
  flex: ['basis', 'grow', 'shrink'],
  gap: ['gap-x', 'gap-y'],
  p: ['px', 'py', 'ps', 'pe', 'pt', 'pr', 'pb', 'pl'],
  px: ['pr', 'pl', 'ps', 'pe'],
  py: ['pt', 'pb'],
  m: ['mx', 'my', 'ms', 'me', 'mt', 'mr', 'mb', 'ml'],
  mx: ['mr', 'ml', 'ms', 'me'],
  my: ['mt', 'mb'],
  size: ['w', 'h'],
  'fvn-normal': ['fvn-ordinal', 'fvn-slashed-zero', 'fvn-figure', 'fvn-spacing', 'fvn-fraction'],
  'fvn-ordinal': ['fvn-normal'],
  'fvn-slashed-zero': ['fvn-normal'],
  'fvn-figure': ['fvn-normal'],
  'fvn-spacing': ['fvn-normal'],
  'fvn-fraction': ['fvn-normal'],
  'line-clamp': ['display', 'overflow'],
  rounded: [
    'rounded-s', 'rounded-e', 'rounded-t', 'rounded-r', 'rounded-b', 'rounded-l', 'rounded-ss', 'rounded-se',
    'rounded-ee', 'rounded-es', 'rounded-tl', 'rounded-tr', 'rounded-br', 'rounded-bl',
  ],
  'rounded-s': ['rounded-ss', 'rounded-es'],
  'rounded-e': ['rounded-se', 'rounded-ee'],
  'rounded-t': ['rounded-tl', 'rounded-tr'],
  'rounded-r': ['rounded-tr', 'rounded-br'],
  'rounded-b': ['rounded-br', 'rounded-bl'],
  'rounded-l': ['rounded-tl', 'rounded-bl'],
  'border-spacing': ['border-spacing-x', 'border-spacing-y'],
  'border-w': ['border-w-x', 'border-w-y', 'border-w-s', 'border-w-e', 'border-w-t', 'border-w-r', 'border-w-b', 'border-w-l'],
  'border-w-x': ['border-w-r', 'border-w-l'],
  'border-w-y': ['border-w-t', 'border-w-b'],
  'border-color': [
    'border-color-x', 'border-color-y', 'border-color-s', 'border-color-e', 'border-color-t', 'border-color-r',
    'border-color-b', 'border-color-l',
  ],
  'border-color-x': ['border-color-r', 'border-color-l'],
  'border-color-y': ['border-color-t', 'border-color-b'],
  scale: ['scale-x', 'scale-y', 'scale-z'],
  skew: ['skew-x', 'skew-y'],
  translate: ['translate-x', 'translate-y', 'translate-none'],
  'translate-none': ['translate', 'translate-x', 'translate-y', 'translate-z'],
  'scroll-m': ['scroll-mx', 'scroll-my', 'scroll-ms', 'scroll-me', 'scroll-mt', 'scroll-mr', 'scroll-mb', 'scroll-ml'],
  'scroll-mx': ['scroll-mr', 'scroll-ml'],
  'scroll-my': ['scroll-mt', 'scroll-mb'],
  'scroll-p': ['scroll-px', 'scroll-py', 'scroll-ps', 'scroll-pe', 'scroll-pt', 'scroll-pr', 'scroll-pb', 'scroll-pl'],
  'scroll-px': ['scroll-pr', 'scroll-pl'],
  'scroll-py': ['scroll-pt', 'scroll-pb'],
  touch: ['touch-x', 'touch-y', 'touch-pz'],
  'touch-x': ['touch'],
  'touch-y': ['touch'],
  'touch-pz': ['touch'],
}

/** Overrides that hold only when the class carries a postfix (text-sm/6 also sets the line height). */
export const postfixOverrides: Readonly<Record<string, readonly string[]>> = {
  'font-size': ['leading'],
}

/** Modifiers whose position among the others changes what the class selects. */
export const orderSensitiveModifiers: readonly string[] = [
  '*', '**', 'after', 'backdrop', 'before', 'details-content', 'file', 'first-letter', 'first-line', 'marker',
  'placeholder', 'selection',
]
