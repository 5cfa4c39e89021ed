import { memo } from 'react'
import { Button } from '../kit/button'
import type { DependencyType } from '../model/schema'
import { appStore } from '../state/store'
import { useBoard } from './board-context'
import { edgeLabels } from './edges'
import './board-interaction.css'

const kinds = Object.keys(edgeLabels) as DependencyType[]

/** The floating panel that changes the kind of the selected dependency or deletes it. */
export const EdgeEditor = memo(function EdgeEditor() {
  const { previewProject, selectedEdge, setSelectedEdge } = useBoard()
  if (selectedEdge === null) return null
  const dependency = previewProject.dependencies.find((candidate) => candidate.id === selectedEdge)

  const setType = (type: DependencyType) => appStore.getState().setDependencyType(selectedEdge, type)
  const remove = () => {
    appStore.getState().removeDependency(selectedEdge)
    setSelectedEdge(null)
  }

  return (
    <div className="edge-editor">
      <span>Forbindelse</span>
      <select aria-label="Forbindelsestype" value={dependency?.type ?? 'depends'} onChange={(event) => setType(event.target.value as DependencyType)}>
        {kinds.map((type) => (
          <option key={type} value={type}>
            {edgeLabels[type]}
          </option>
        ))}
      </select>
      <Button variant="destructive" size="sm" onClick={remove}>
        Slet
      </Button>
    </div>
  )
})
