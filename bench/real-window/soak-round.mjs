// The soak's round of ordinary use, shared by the soak in real-window.mjs and the per-step memory benchmark.
import { execFileSync } from 'node:child_process'
import { sleep } from '../../tests/desktop/support.mjs'
import { byText, bySelector, cardId, clickOn, drops, openDescription, openProject, switchView, toDashboard, toggles, typeAndSettle, viewLabels, waitFor } from './steps.mjs'

/**
 * One round of ordinary use: a project opened, edits, every view, dialogs and an export. Counts its edits. `step`, when
 * given, is awaited after each part with the part's name.
 */
export async function useRound(app, round, projects, until, step = async () => {}) {
  let edits = 0
  const inTime = () => {
    if (Date.now() > until) throw new Error('the soak is over')
  }
  await openProject(app, projects[round % projects.length])
  const id = await cardId(app)
  const dropped = await drops(app, id, 2)
  edits += 4 - dropped.unmoved * 2
  await toggles(app, id, 2)
  edits += 2
  await step('project, drops and toggles')
  inTime()
  await openDescription(app, await cardId(app))
  await typeAndSettle(app, 'Lidt tekst skrevet i beskrivelsen. ', 30)
  edits += 35
  await app.key('Escape')
  await step('typing in the description')
  await everyView(app)
  await step('every view')
  inTime()
  // Dialogs: settings, the project dialog and an export cancelled in the save dialog.
  await dialogShown(app, settingsButton)
  await step('settings dialog')
  await dialogShown(app, bySelector('button.project-rename-title'))
  await step('project dialog')
  inTime()
  await cancelledExport(app)
  await step('PNG export')
  await toDashboard(app)
  await step('back to the dashboard')
  return edits
}

export const settingsButton = byText('button.side-link', 'Indstillinger')

/** The dialog the control `opener` finds opened, shown for a moment and closed by Escape. */
export async function dialogShown(app, opener) {
  await clickOn(app, opener)
  await waitFor(app, `!!document.querySelector('[role="dialog"]')`)
  await sleep(500)
  await app.key('Escape')
  await waitFor(app, `!document.querySelector('[role="dialog"]')`)
}

/** The project's views by their labels, one after the other. */
export async function viewsInTurn(app, labels) {
  for (const label of labels) {
    await switchView(app, label, false)
    await sleep(700)
  }
}

/** Each of the project's views in turn, then back to the board. */
export async function everyView(app) {
  await viewsInTurn(app, [...(await viewLabels(app)).slice(1), 'Procesboard'])
}

/** The project's PNG export, drawn and then cancelled in the native save dialog. */
export async function cancelledExport(app) {
  await clickOn(app, byText('.project-header button', 'Eksportér'))
  await waitFor(app, `!!document.querySelector('[role="dialog"]')`)
  await sleep(500)
  await clickOn(app, byText('[role="dialog"] button', 'Eksportér'))
  if (!(await answerSaveDialog())) throw new Error('no save dialog showed for the export')
  // Cancelling the save dialog leaves the export dialog open.
  await app.key('Escape')
  await waitFor(app, `!document.querySelector('[role="dialog"]')`, 20000)
}

export const saveDialogs = () => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Gem som$'], { encoding: 'utf8' }).trim().split('\n').filter(Boolean)
  } catch {
    return []
  }
}

/** Waits for the native save dialog (the export renders first: minutes on a busy machine) and cancels it; false when none showed. */
async function answerSaveDialog(ms = 300000) {
  const until = Date.now() + ms
  let seen = false
  while (Date.now() < until) {
    const ids = saveDialogs()
    if (!ids.length && seen) return true
    if (ids.length) {
      seen = true
      try {
        execFileSync('xdotool', ['windowfocus', '--sync', ids[0]])
        execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape'])
      } catch {}
      await sleep(500)
      continue
    }
    await sleep(200)
  }
  return false
}
