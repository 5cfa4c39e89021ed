// Custom properties an element hands down to what it holds (a card's colour, a frame's sizes) are declared by a
// class instead of the element's own style attribute. WebKit keeps tens of kB for every element whose style
// attribute declares a custom property its descendants inherit, for as long as the page lives: every card of a view,
// every time the view is shown again. A rule per distinct set of values, in one style sheet of the page's own,
// costs that once.

const classes = new Map<string, string>()
let sheet: CSSStyleSheet | null = null

function ownSheet(): CSSStyleSheet {
  if (sheet === null || !sheet.ownerNode?.isConnected) {
    const element = document.createElement('style')
    element.dataset.customProperties = ''
    document.head.append(element)
    sheet = element.sheet!
    // A new sheet (a test's fresh document) starts without the rules of the old one.
    classes.clear()
  }
  return sheet
}

/**
 * The class that declares `values` (custom property names to values), made the first time it is asked for. Values
 * are set through the style sheet's own object model, so one that is no valid value is dropped, never read as rules.
 */
export function customPropertyClass(values: Readonly<Record<string, string>>): string {
  const key = JSON.stringify(values)
  const target = ownSheet()
  let name = classes.get(key)
  if (name === undefined) {
    name = `custom-properties-${classes.size}`
    const rule = target.cssRules[target.insertRule(`.${name} {}`, target.cssRules.length)] as CSSStyleRule
    for (const [property, value] of Object.entries(values)) rule.style.setProperty(property, value)
    classes.set(key, name)
  }
  return name
}
