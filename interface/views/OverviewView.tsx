import { useMemo } from 'react'
import { focusItem, useFocusSuccessor } from '../kit/focus-successor'
import { Progress } from '../kit/progress'
import { taskColor } from '../model/colors'
import { formatShortDate, today } from '../model/dates'
import type { Project } from '../model/schema'
import { appStore } from '../state/store'
import { overviewFigures, type Health } from './overview-figures'
import './views.css'

const healthLabels: Record<Health, string> = {
  delayed: 'Forsinket',
  'at-risk': 'Kræver opmærksomhed',
  'on-track': 'På rette vej',
}

/** The ring's dash per percent: 2π × 49 / 100, so 100 % closes the circle. */
export const ringDashPerPercent = 3.079

function ProgressRing({ progress }: { progress: number }) {
  return (
    <svg viewBox="0 0 120 120" aria-hidden="true">
      <circle cx="60" cy="60" r="49" fill="none" stroke="var(--border)" strokeWidth="8" />
      <circle
        className="progress-ring-arc"
        cx="60"
        cy="60"
        r="49"
        fill="none"
        stroke="var(--primary)"
        strokeWidth="8"
        strokeLinecap="round"
        strokeDasharray={`${progress * ringDashPerPercent} 308`}
        transform="rotate(-90 60 60)"
      />
      <path d="m 43 59 l 11 11 l 24 -26" fill="none" stroke="var(--primary)" strokeWidth="5" strokeLinecap="round" />
    </svg>
  )
}

export function OverviewView({ project }: { project: Project }) {
  // Today is read at every render, so the figures move on to a new day at the next drawing.
  const day = today()
  const figures = useMemo(() => overviewFigures(project, day), [project, day])
  const phaseNames = useMemo(() => new Map(project.phases.map((phase) => [phase.id, phase.name])), [project.phases])
  // A next task completed or deleted in the panel opened from it hands the focus to the next one.
  const nextKeys = useMemo(() => figures.nextTasks.map((task) => task.id), [figures.nextTasks])
  useFocusSuccessor(nextKeys)
  const milestone = figures.nextMilestone
  const stats: [number, string][] = [
    [figures.total, 'Opgaver i alt'],
    [figures.completed, 'Afsluttet'],
    [figures.inProgress, 'I gang'],
    [figures.blocked, 'Blokeret'],
    [figures.overdue, 'Overskredet'],
  ]
  return (
    <div className="overview content-view view-enter">
      <div className="view-title">
        <div className="eyebrow">DET STORE BILLEDE</div>
        <h1>Et skridt tættere på.</h1>
        <p>Hold fokus på fremdriften og det, der kommer nu.</p>
      </div>
      <div className="overview-top">
        <div className="progress-hero">
          <div>
            <span>Samlet fremdrift</span>
            <strong>
              {figures.progress}
              <small>%</small>
            </strong>
            <p>
              {figures.completed} af {figures.total} opgaver afsluttet
            </p>
          </div>
          <ProgressRing progress={figures.progress} />
        </div>
        <div className="project-health">
          <div className={`health-badge ${figures.health}`}>
            <span />
            {healthLabels[figures.health]}
          </div>
          <h2>{figures.daysLeft >= 0 ? `${figures.daysLeft} dage tilbage` : 'Deadline er passeret'}</h2>
          <p>
            {formatShortDate(project.start)} → {formatShortDate(project.end)}
          </p>
          <div>
            <span>Næste milepæl</span>
            <b>{milestone?.name || 'Ingen planlagt'}</b>
            <small>{milestone ? formatShortDate(milestone.date) : 'Tilføj en milepæl på boardet'}</small>
          </div>
        </div>
      </div>
      <div className="stats-row">
        {stats.map(([value, label]) => (
          <div key={label}>
            <strong>{value}</strong>
            <span>{label}</span>
          </div>
        ))}
      </div>
      <div className="overview-columns">
        <section>
          <h2>Fremdrift i faser</h2>
          {figures.phases.map(({ phase, total, completed, percent }) => (
            <div className="phase-stat" key={phase.id}>
              <div>
                <span className="phase-color" style={{ background: phase.color }} />
                <b>{phase.name}</b>
                <small>
                  {completed}/{total}
                </small>
                <strong>{percent}%</strong>
              </div>
              <Progress value={percent} aria-label={`Fremdrift ${phase.name}`} />
            </div>
          ))}
        </section>
        <section>
          <h2>Det næste på din vej</h2>
          {figures.nextTasks.map((task) => (
            <button type="button" className="upcoming-task" key={task.id} {...{ [focusItem]: task.id }} onClick={() => appStore.getState().openTask(task.id)}>
              <span className={`color-dot ${task.color}`} style={{ background: taskColor(project, task, 'light') }} />
              <div>
                <b>{task.title}</b>
                <small>{phaseNames.get(task.phaseId) ?? ''}</small>
              </div>
              <span className={task.deadline < day ? 'overdue' : undefined}>{formatShortDate(task.deadline)}</span>
            </button>
          ))}
          {figures.total > 0 && figures.completed === figures.total && <p>Alle opgaver er afsluttet. Godt arbejde.</p>}
        </section>
      </div>
    </div>
  )
}
