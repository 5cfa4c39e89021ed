// Probes for the tokens, the dark variant, the focus ring and the motion switches.
export default function Foundation() {
  return (
    <main className="flex flex-col gap-4 p-4">
      <div id="token-probe" className="bg-primary text-muted-foreground rounded-md border p-2">
        token
      </div>
      <div id="dark-scope" className="dark dark:bg-destructive p-2">
        <div id="dark-token-probe" className="bg-primary text-muted-foreground rounded-md p-2">
          dark token
        </div>
        <span id="dark-descendant" className="dark:bg-destructive">
          descendant
        </span>
      </div>
      <div className="flex gap-2">
        <button id="first-button" type="button" className="outline-none">
          first
        </button>
        <button id="plain-button" type="button" className="outline-none focus-visible:outline-none">
          plain
        </button>
        <a id="plain-link" href="#top" className="outline-none">
          link
        </a>
      </div>
      <svg id="spinner" className="spin" width="16" height="16" viewBox="0 0 16 16">
        <circle cx="8" cy="8" r="6" fill="none" stroke="currentColor" />
      </svg>
      <div id="dialog-probe" data-slot="dialog-content" data-state="open">
        dialog
      </div>
      <div id="closing-dialog-probe" data-slot="dialog-content" data-state="closed">
        closing dialog
      </div>
      <p id="utility-ease" className="ease-out transition-opacity">
        eased
      </p>
      <div id="key-blue" className="blue">
        blue
      </div>
      <div id="drag-probe" style={{ cursor: 'var(--drag-open)', width: 100, height: 20 }}>
        drag
      </div>
      <kbd id="key-cap">Ctrl</kbd>
    </main>
  )
}
