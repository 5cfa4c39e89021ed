import { FolderOpen, ShieldCheck } from 'lucide-react'
import { ThemeChooser } from '../intro/ThemeChooser'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import { Input } from '../kit/input'
import { Field } from '../kit/label'
import { NumberField } from '../kit/number-field'
import { OptionSelect } from '../kit/select'
import { Switch } from '../kit/switch'
import { colorKeys } from '../model/colors'
import type { Settings } from '../model/schema'
import { hostStart, isDesktop, pickFolder } from '../state/persistence'
import { appStore } from '../state/store'
import { retentionFrom, toggleWorkday, useSettingsFields, writeSettings, zoomFromPercent, zoomPercent } from './settings-values'
import './settings.css'

const paletteOptions = [
  ['pastel', 'Pastel · Bløde farver'],
  ['balanced', 'Balanceret · Tydelige farver'],
  ['vivid', 'Stærk · Mere farve'],
] as const
const scaleOptions = [
  ['0.75', '75% · Kompakt'],
  ['0.85', '85%'],
  ['1', '100% · Standard'],
  ['1.15', '115%'],
  ['1.25', '125% · Større'],
  ['1.5', '150% · Størst'],
] as const
const weekStartOptions = [
  ['monday', 'Mandag'],
  ['sunday', 'Søndag'],
] as const
const dateFormatOptions = [
  ['da-DK', 'Dansk'],
  ['en-GB', 'Britisk'],
  ['en-US', 'Amerikansk'],
] as const
const pngScaleOptions = [
  ['1', '1×'],
  ['2', '2×'],
  ['4', '4×'],
] as const
const pdfSizeOptions = [
  ['a4', 'A4'],
  ['a3', 'A3'],
  ['a2', 'A2'],
] as const
// Day numbers 0 to 6; the row always starts on Sunday.
const weekdayNames = ['Søn', 'Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør'] as const

/** The hint while no folder is chosen: the host's real default folder, or the fixed text where there is none. */
export const standardFolderText = `Standard · ${hostStart.backupFolder ?? 'AppData / Vestrand / backups'}`

/** Picks the backup folder; the path is written when the picker answers, even after the dialog has closed. */
function chooseBackupFolder(): void {
  pickFolder().then(
    (path) => {
      if (path !== null) writeSettings({ backupDirectory: path })
    },
    // A refused or failed picker writes nothing and shows nothing.
    () => undefined,
  )
}

type SelectKey = 'taskPalette' | 'uiScale' | 'firstDay' | 'dateFormat' | 'pngScale' | 'pdfSize'

/** A captioned select over one setting; numeric settings travel as text inside the select. */
function SettingSelect({ caption, label, setting, options }: {
  caption: string
  label: string
  setting: SelectKey
  options: readonly (readonly [string, string])[]
}) {
  const value = appStore((state) => state.workspace?.settings[setting])
  const numeric = typeof value === 'number'
  return (
    <Field label={caption}>
      <OptionSelect
        label={label}
        value={String(value)}
        options={options}
        onChange={(chosen) => writeSettings({ [setting]: numeric ? Number(chosen) : chosen })}
      />
    </Field>
  )
}

/** The name on its own: a keystroke re-renders this field, not every control of the dialog. */
function UserNameField() {
  const userName = appStore((state) => state.workspace?.settings.userName ?? '')
  return (
    <Field label="Dit navn">
      <Input
        aria-label="Dit navn"
        placeholder="Hvad skal vi kalde dig?"
        maxLength={60}
        value={userName}
        onChange={(event) => writeSettings({ userName: event.target.value })}
      />
    </Field>
  )
}

/** Every control writes its setting the moment it changes; there is nothing to apply or cancel. */
export function SettingsDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  // The fields the dialog itself shows; the name and the selects read their own.
  const settings = useSettingsFields('taskPalette', 'animations', 'defaultZoom', 'workweek', 'backupRetention', 'backupDirectory')
  if (!settings) return null

  const workweek = (day: number) =>
    writeSettings({ workweek: toggleWorkday(settings.workweek, day) })
  const introAgain = () => {
    onClose()
    writeSettings({ onboarded: false })
  }

  return (
    <DialogShell open={open} onClose={onClose} title="Indstillinger" description="Et arbejdsrum, der passer til dig.">
      <div className="dialog-form">
        <UserNameField />
        <ThemeChooser />
        <Field label="Farver på opgaver">
          <OptionSelect
            label="Opgavepalette"
            value={settings.taskPalette}
            options={paletteOptions}
            onChange={(value) => writeSettings({ taskPalette: value as Settings['taskPalette'] })}
          />
          <div className="task-palette-preview" role="img" aria-label="Palettens opgavefarver">
            {colorKeys.map((key) => (
              <i key={key} className={key} />
            ))}
          </div>
        </Field>
        <Button variant="outline" onClick={introAgain}>
          Se introduktionen igen
        </Button>
        <label className="switch-row">
          <span>Animationer</span>
          <Switch checked={settings.animations} onCheckedChange={(animations) => writeSettings({ animations })} />
        </label>
        <SettingSelect caption="Størrelse på hele appen" label="Appens størrelse" setting="uiScale" options={scaleOptions} />
        <Field label="Standardzoom på boardet">
          <NumberField
            min={10}
            max={200}
            step={1}
            value={zoomPercent(settings.defaultZoom)}
            onCommit={(percent) => writeSettings({ defaultZoom: zoomFromPercent(percent) })}
          />
        </Field>
        <SettingSelect caption="Første dag i ugen" label="Ugestart" setting="firstDay" options={weekStartOptions} />
        <Field group label="Arbejdsuge">
          <div className="workdays">
            {weekdayNames.map((name, day) => (
              <Button
                key={name}
                size="sm"
                variant={settings.workweek.includes(day) ? 'default' : 'outline'}
                aria-pressed={settings.workweek.includes(day)}
                onClick={() => workweek(day)}
              >
                {name}
              </Button>
            ))}
          </div>
        </Field>
        <SettingSelect caption="Datoformat" label="Datoformat" setting="dateFormat" options={dateFormatOptions} />
        <Field label="Behold antal backups">
          <NumberField
            min={2}
            max={100}
            step={1}
            value={settings.backupRetention}
            onCommit={(count) => writeSettings({ backupRetention: retentionFrom(count) })}
          />
        </Field>
        <Field label="Backupmappe">
          <div className="quick-row">
            <Input readOnly aria-label="Backupmappe" value={settings.backupDirectory || standardFolderText} />
            <Button variant="outline" size="icon" aria-label="Vælg backupmappe" disabled={!isDesktop} onClick={chooseBackupFolder}>
              <FolderOpen />
            </Button>
          </div>
        </Field>
        <div className="detail-fields">
          <SettingSelect caption="Standard PNG-kvalitet" label="PNG-kvalitet" setting="pngScale" options={pngScaleOptions} />
          <SettingSelect caption="Standard PDF-format" label="PDF-format" setting="pdfSize" options={pdfSizeOptions} />
        </div>
        <p className="privacy-note">
          <ShieldCheck size={18} />
          Alt gemmes på denne computer. Ingen konto, cloud eller telemetri.
        </p>
      </div>
    </DialogShell>
  )
}
