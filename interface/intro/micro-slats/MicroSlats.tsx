import { useEffect, useMemo, useRef } from 'react'
import { pageAttended, watchAttention } from '../../kit/page-attended'
import { Mesh, Program, Renderer, RenderTarget, Texture, Triangle, type OGLRenderingContext } from 'ogl'
import { colorToRgba, fallbackColors, type Rgba } from './color'
import { FluidSim } from './fluid'
import {
  clamp,
  clampedWave,
  FluidInput,
  introEase,
  pixelRatio,
  pointerIn,
  resolveParams,
  slatLayout,
  type MicroSlatsProps,
  type ResolvedParams,
} from './params'
import { fieldFragment, passVertex, slatFragment } from './shaders'
import './micro-slats.css'

export type { MicroSlatsProps } from './params'

interface ParamRecord extends ResolvedParams {
  color: Rgba
  glintColor: Rgba
  backgroundColor: Rgba
}

function deleteTarget(gl: OGLRenderingContext, target: RenderTarget): void {
  gl.deleteFramebuffer(target.buffer)
  gl.deleteTexture(target.texture.texture)
}

function loseContext(gl: WebGLRenderingContext | WebGL2RenderingContext): void {
  gl.getExtension('WEBGL_lose_context')?.loseContext()
}

function fieldTarget(gl: OGLRenderingContext, width: number, height: number): RenderTarget {
  return new RenderTarget(gl, { width, height, type: gl.UNSIGNED_BYTE, format: gl.RGBA, minFilter: gl.NEAREST, magFilter: gl.NEAREST, depth: false })
}

/** The wave background: a grid of rounded slats lit by waves in perspective, stirred by the pointer. */
export function MicroSlats(props: MicroSlatsProps) {
  const { color = '#A855F7', glintColor = '#ffffff', backgroundColor = '#000000', className = '', style } = props
  const root = useRef<HTMLDivElement>(null)
  const record = useRef<ParamRecord | null>(null)
  const requestFrame = useRef<(() => void) | null>(null)
  const timeOffset = useRef(props.timeOffset ?? 0)
  const colors = useMemo(
    () => ({
      color: colorToRgba(color, fallbackColors.color),
      glintColor: colorToRgba(glintColor, fallbackColors.glintColor),
      backgroundColor: colorToRgba(backgroundColor, fallbackColors.backgroundColor),
    }),
    [color, glintColor, backgroundColor],
  )

  // After every render: the loop reads the props from here, and one frame draws any change.
  useEffect(() => {
    record.current = { ...resolveParams(props), ...colors }
    requestFrame.current?.()
  })

  useEffect(() => {
    const element = root.current
    if (!element) return
    let renderer: Renderer
    try {
      renderer = new Renderer({ webgl: 2, alpha: true, premultipliedAlpha: true, antialias: false, depth: false })
    } catch {
      return
    }
    const gl = renderer.gl
    // The renderer quietly settles for WebGL1; the passes need WebGL2.
    if (typeof WebGL2RenderingContext === 'undefined' || !(gl instanceof WebGL2RenderingContext)) {
      loseContext(gl)
      return
    }
    gl.clearColor(0, 0, 0, 0)
    const canvas = gl.canvas as HTMLCanvasElement
    canvas.style.display = 'block'
    canvas.style.width = '100%'
    canvas.style.height = '100%'
    canvas.setAttribute('aria-hidden', 'true')
    element.appendChild(canvas)

    const triangle = new Triangle(gl)
    const placeholder = new Texture(gl, { image: new Uint8Array(4), width: 1, height: 1, generateMipmaps: false, flipY: false, minFilter: gl.NEAREST, magFilter: gl.NEAREST })
    let field = fieldTarget(gl, 1, 1)
    const pass = { depthTest: false, depthWrite: false, cullFace: false as const }
    const fieldUniforms = {
      uSize: { value: [1, 1] },
      uGrid: { value: [1, 1, 1, 1] },
      uOrigin: { value: [0, 0] },
      uSlat: { value: [1, 1] },
      uTime: { value: 0 },
      uScale: { value: 1 },
      uDirection: { value: 0 },
      uChop: { value: 0 },
      uStretch: { value: 0 },
      uGlint: { value: 0 },
      uContrast: { value: 1 },
      uPerspective: { value: 0 },
      uFog: { value: 0 },
      uIntro: { value: 0 },
      uFluid: { value: 0 },
      tVelocity: { value: placeholder },
      tInk: { value: placeholder },
      uFluidTexel: { value: [1, 1] },
      uInk: { value: 1 },
      uLean: { value: 0 },
    }
    const slatUniforms = {
      tField: { value: field.texture },
      uSize: fieldUniforms.uSize,
      uDpr: { value: 1 },
      uGrid: fieldUniforms.uGrid,
      uOrigin: fieldUniforms.uOrigin,
      uSlat: fieldUniforms.uSlat,
      uRound: { value: 0.75 },
      uTilt: { value: 0 },
      uColor: { value: [0, 0, 0] },
      uGlintColor: { value: [0, 0, 0] },
      uBackground: { value: [0, 0, 0, 0] },
    }
    const fieldMesh = new Mesh(gl, { geometry: triangle, program: new Program(gl, { vertex: passVertex, fragment: fieldFragment, uniforms: fieldUniforms, ...pass }) })
    // Compiled twice: the upright form skips the neighbour cells, which only a tilted slat can reach.
    const slatMesh = new Mesh(gl, { geometry: triangle, program: new Program(gl, { vertex: passVertex, fragment: slatFragment(false), uniforms: slatUniforms, ...pass }) })
    const tiltedMesh = new Mesh(gl, { geometry: triangle, program: new Program(gl, { vertex: passVertex, fragment: slatFragment(true), uniforms: slatUniforms, ...pass }) })
    const floatBuffers = gl.getExtension('EXT_color_buffer_float') !== null || gl.getExtension('EXT_color_buffer_half_float') !== null
    const fluid = floatBuffers ? new FluidSim(gl, renderer, triangle) : null
    const input = new FluidInput()

    const reduced = typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches
    let width = 1
    let height = 1
    let time = timeOffset.current
    let progress = 0
    let last = performance.now()
    let pending = 0
    let visible = true
    let attended = pageAttended(document)
    let alive = true

    const request = () => {
      if (pending || !visible || !attended || !alive) return
      last = performance.now()
      pending = requestAnimationFrame(frame)
    }

    function frame(stamp: number) {
      pending = 0
      const params = record.current
      if (!alive || !params) return
      const dt = clamp((stamp - last) / 1000, 0, 0.05)
      last = stamp
      if (!params.paused && !reduced) time += dt * params.speed
      if (params.intro && !reduced) progress += dt / Math.max(0.2, params.introDuration)
      else progress = 1

      let fluidActive = false
      if (fluid) {
        if (input.queue.length) fluid.apply(input.take(), params, width, height)
        fluidActive = input.active(stamp)
        if (fluidActive) fluid.step(clamp(dt, 1 / 240, 1 / 30), params)
        else if (fluid.dirty) fluid.clear()
      }

      const layout = slatLayout(width, height, params.slatWidth, params.slatHeight, params.gap)
      if (field.width !== layout.columns || field.height !== layout.rows) {
        deleteTarget(gl, field)
        field = fieldTarget(gl, layout.columns, layout.rows)
        slatUniforms.tField.value = field.texture
      }

      const wave = clampedWave(params)
      fieldUniforms.uSize.value[0] = width
      fieldUniforms.uSize.value[1] = height
      const grid = fieldUniforms.uGrid.value
      grid[0] = layout.columns
      grid[1] = layout.rows
      grid[2] = layout.pitchX
      grid[3] = layout.pitchY
      fieldUniforms.uOrigin.value[0] = layout.originX
      fieldUniforms.uOrigin.value[1] = layout.originY
      fieldUniforms.uSlat.value[0] = layout.slatWidth
      fieldUniforms.uSlat.value[1] = layout.slatHeight
      fieldUniforms.uTime.value = time
      fieldUniforms.uScale.value = wave.scale
      fieldUniforms.uDirection.value = (wave.direction * Math.PI) / 180
      fieldUniforms.uChop.value = wave.chop
      fieldUniforms.uStretch.value = wave.stretch
      fieldUniforms.uGlint.value = wave.glint
      fieldUniforms.uContrast.value = wave.contrast
      fieldUniforms.uPerspective.value = wave.perspective
      fieldUniforms.uFog.value = wave.fog
      fieldUniforms.uIntro.value = introEase(progress)
      fieldUniforms.uFluid.value = fluidActive ? 1 : 0
      fieldUniforms.tVelocity.value = (fluid && fluid.velocityTexture) || placeholder
      fieldUniforms.tInk.value = (fluid && fluid.inkTexture) || placeholder
      fieldUniforms.uFluidTexel.value[0] = fluid ? fluid.texel[0] : 1
      fieldUniforms.uFluidTexel.value[1] = fluid ? fluid.texel[1] : 1
      fieldUniforms.uInk.value = clamp(params.cursorStrength, 0, 3)
      fieldUniforms.uLean.value = clamp(params.lean, 0, 1)
      renderer.render({ scene: fieldMesh, target: field, clear: true, sort: false, frustumCull: false })

      const tilted = fluidActive && params.lean > 0
      slatUniforms.uDpr.value = renderer.dpr
      slatUniforms.uRound.value = clamp(params.roundness, 0, 1)
      slatUniforms.uTilt.value = tilted ? layout.tiltLimit : 0
      for (let i = 0; i < 3; i++) {
        slatUniforms.uColor.value[i] = params.color[i]
        slatUniforms.uGlintColor.value[i] = params.glintColor[i]
        slatUniforms.uBackground.value[i] = params.backgroundColor[i]
      }
      slatUniforms.uBackground.value[3] = params.backgroundColor[3]
      renderer.render({ scene: tilted ? tiltedMesh : slatMesh, clear: true, sort: false, frustumCull: false })

      const moving = !params.paused && !reduced && params.speed !== 0
      if (visible && attended && (moving || progress < 1 || fluidActive || (fluid?.dirty ?? false))) {
        pending = requestAnimationFrame(frame)
      }
    }

    const size = () => {
      width = Math.max(1, element.clientWidth)
      height = Math.max(1, element.clientHeight)
      renderer.dpr = pixelRatio(width, height, window.devicePixelRatio)
      renderer.setSize(width, height)
      fluid?.fit(width, height)
      request()
    }

    const accepts = () => fluid !== null && record.current !== null && record.current.interactive && !reduced
    const onMove = (event: PointerEvent) => {
      const at = pointerIn(element.getBoundingClientRect(), event.clientX, event.clientY)
      if (!accepts() || !at.inside) return input.untrack()
      if (input.move(at.x, at.y, at.w, at.h, record.current?.trail ?? 1.4, performance.now())) request()
    }
    const onDown = (event: PointerEvent) => {
      const at = pointerIn(element.getBoundingClientRect(), event.clientX, event.clientY)
      if (!accepts() || !at.inside) return
      input.press(at.x, at.y, at.w, at.h, record.current?.trail ?? 1.4, performance.now())
      request()
    }
    const onOut = (event: PointerEvent) => {
      if (!event.relatedTarget) input.untrack()
    }
    const onBlur = () => input.untrack()
    // The wave rests while the window is hidden or unfocused and picks up where it stopped.
    const stopWatching = watchAttention(window, () => {
      attended = pageAttended(document)
      request()
    })
    window.addEventListener('pointermove', onMove, { passive: true })
    window.addEventListener('pointerdown', onDown, { passive: true })
    window.addEventListener('pointerout', onOut, { passive: true })
    window.addEventListener('blur', onBlur)

    const resize = new ResizeObserver(size)
    resize.observe(element)
    const intersection = new IntersectionObserver((entries) => {
      for (const entry of entries) visible = entry.isIntersecting
      request()
    })
    intersection.observe(element)

    requestFrame.current = request
    size()

    return () => {
      alive = false
      visible = false
      if (pending) cancelAnimationFrame(pending)
      pending = 0
      resize.disconnect()
      intersection.disconnect()
      window.removeEventListener('pointermove', onMove)
      window.removeEventListener('pointerdown', onDown)
      window.removeEventListener('pointerout', onOut)
      window.removeEventListener('blur', onBlur)
      stopWatching()
      requestFrame.current = null
      fluid?.dispose()
      deleteTarget(gl, field)
      loseContext(gl)
      canvas.remove()
    }
  }, [])

  return <div ref={root} className={`micro-slats ${className}`.trim()} style={style} />
}
