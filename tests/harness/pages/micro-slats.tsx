/**
 * The wave background alone. Query: `props` (JSON of MicroSlats props), `width` and `height` of the box in CSS px
 * (default 640 × 400), `top` (CSS px of page above the box, to scroll it away), `mounted=0` to start unmounted.
 * `mode=field` instead runs the field pass once with the uniforms in `uniforms` (JSON, names as in the shader) into
 * an RGBA8 target of `columns` × `rows` and exposes `window.readField()`, the target's bytes.
 * `window.setMounted(flag)` mounts or unmounts the component.
 */
import { useState } from 'react'
import { Mesh, Program, Renderer, RenderTarget, Texture, Triangle } from 'ogl'
import { MicroSlats, type MicroSlatsProps } from '../../../interface/intro/micro-slats/MicroSlats'
import { fieldFragment, passVertex } from '../../../interface/intro/micro-slats/shaders'
import { colorToRgba } from '../../../interface/intro/micro-slats/color'

const query = new URLSearchParams(location.search)
const json = <T,>(name: string, fallback: T): T => (query.get(name) ? (JSON.parse(query.get(name)!) as T) : fallback)

declare global {
  interface Window {
    readField?: () => number[]
    setMounted?: (flag: boolean) => void
    colorToRgba?: typeof colorToRgba
  }
}
window.colorToRgba = colorToRgba

function runField(): void {
  const columns = Number(query.get('columns') ?? 8)
  const rows = Number(query.get('rows') ?? 6)
  const renderer = new Renderer({ webgl: 2, width: columns, height: rows, depth: false })
  const gl = renderer.gl
  const defaults: Record<string, unknown> = {
    uSize: [columns * 13, rows * 28], uGrid: [columns, rows, 13, 28], uOrigin: [0, 0], uSlat: [10, 25], uTime: 0, uScale: 1.5,
    uDirection: (250 * Math.PI) / 180, uChop: 0.55, uStretch: 0, uGlint: 0.7, uContrast: 1.25, uPerspective: 0.55, uFog: 0.55,
    uIntro: 1, uFluid: 0, uFluidTexel: [1 / 8, 1 / 8], uInk: 1, uLean: 1,
  }
  // Fluid textures full of strong flow and ink: with uFluid 0 they must not count.
  const loud = (value: number) => new Texture(gl, { image: new Float32Array(64 * 4).fill(value), width: 8, height: 8, type: gl.FLOAT, format: gl.RGBA, internalFormat: (gl as WebGL2RenderingContext).RGBA32F, generateMipmaps: false, flipY: false, minFilter: gl.NEAREST, magFilter: gl.NEAREST })
  const given = json<Record<string, unknown>>('uniforms', {})
  const uniforms = Object.fromEntries(Object.entries({ ...defaults, ...given }).map(([name, value]) => [name, { value }]))
  uniforms.tVelocity = { value: loud(5000) }
  uniforms.tInk = { value: loud(10) }
  const target = new RenderTarget(gl, { width: columns, height: rows, type: gl.UNSIGNED_BYTE, format: gl.RGBA, minFilter: gl.NEAREST, depth: false })
  const mesh = new Mesh(gl, { geometry: new Triangle(gl), program: new Program(gl, { vertex: passVertex, fragment: fieldFragment, uniforms, depthTest: false, depthWrite: false, cullFace: false }) })
  renderer.render({ scene: mesh, target, clear: true })
  window.readField = () => {
    renderer.bindFramebuffer(target)
    const bytes = new Uint8Array(columns * rows * 4)
    gl.readPixels(0, 0, columns, rows, gl.RGBA, gl.UNSIGNED_BYTE, bytes)
    return [...bytes]
  }
}

export default function MicroSlatsPage() {
  const [mounted, setMounted] = useState(query.get('mounted') !== '0')
  if (query.get('mode') === 'field') {
    if (!window.readField) runField()
    return <p id="field-ready">field</p>
  }
  window.setMounted = setMounted
  const props = json<MicroSlatsProps>('props', {})
  const width = Number(query.get('width') ?? 640)
  const height = Number(query.get('height') ?? 400)
  return (
    <div style={{ paddingTop: Number(query.get('top') ?? 0), background: 'rgb(0, 128, 0)' }}>
      <div id="slats-box" style={{ width, height }}>
        {mounted && <MicroSlats {...props} />}
      </div>
      <div style={{ height: 3000 }} />
    </div>
  )
}
