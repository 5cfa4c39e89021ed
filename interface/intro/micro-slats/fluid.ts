import { Mesh, Program, RenderTarget, type OGLRenderingContext, type Renderer, type Triangle } from 'ogl'
import { clamp, fluidGridSize, type FluidEntry, type ResolvedParams } from './params'
import {
  advectionFragment,
  curlFragment,
  divergenceFragment,
  fluidVertex,
  gradientFragment,
  pressureFragment,
  scaleFragment,
  splatFragment,
  vorticityFragment,
} from './shaders'

const pressureIterations = 16
const splatForce = 6900
const burstArms = 3

interface Pair {
  read: RenderTarget
  write: RenderTarget
  swap(): void
}

function deleteTarget(gl: OGLRenderingContext, target: RenderTarget): void {
  gl.deleteFramebuffer(target.buffer)
  gl.deleteTexture(target.texture.texture)
}

/**
 * The cursor fluid: velocity, ink and pressure on a coarse half-float grid under the wave background. Built only
 * where the context renders into float colour buffers; every target is made when the grid size changes, never per frame.
 */
export class FluidSim {
  width = 0
  height = 0
  readonly texel: [number, number] = [1, 1]
  dirty = false
  private velocity: Pair | null = null
  private ink: Pair | null = null
  private pressure: Pair | null = null
  private divergence: RenderTarget | null = null
  private curl: RenderTarget | null = null
  private readonly meshes: Record<'splat' | 'curl' | 'vorticity' | 'divergence' | 'pressure' | 'gradient' | 'advection' | 'scale', Mesh>
  private readonly maxTexture: number

  constructor(
    private readonly gl: OGLRenderingContext,
    private readonly renderer: Renderer,
    triangle: Triangle,
  ) {
    this.maxTexture = gl.getParameter(gl.MAX_TEXTURE_SIZE) as number
    const texel = { value: this.texel }
    const program = (fragment: string, uniforms: Record<string, { value: unknown }>) =>
      new Mesh(gl, {
        geometry: triangle,
        program: new Program(gl, { vertex: fluidVertex, fragment, uniforms: { uTexel: texel, ...uniforms }, depthTest: false, depthWrite: false, cullFace: false }),
      })
    const none = () => ({ value: null as unknown })
    this.meshes = {
      splat: program(splatFragment, { uTarget: none(), uAspect: { value: 1 }, uPoint: { value: [0, 0] }, uValue: { value: [0, 0, 0] }, uRadius: { value: 1 } }),
      curl: program(curlFragment, { uVelocity: none() }),
      vorticity: program(vorticityFragment, { uVelocity: none(), uCurl: none(), uSwirl: { value: 0 }, uDt: { value: 0 } }),
      divergence: program(divergenceFragment, { uVelocity: none() }),
      pressure: program(pressureFragment, { uPressure: none(), uDivergence: none() }),
      gradient: program(gradientFragment, { uPressure: none(), uVelocity: none() }),
      advection: program(advectionFragment, { uVelocity: none(), uSource: none(), uDt: { value: 0 }, uFade: { value: 0 } }),
      scale: program(scaleFragment, { uSource: none(), uValue: { value: 0 } }),
    }
  }

  get velocityTexture() {
    return this.velocity?.read.texture
  }

  get inkTexture() {
    return this.ink?.read.texture
  }

  /** Makes a fresh resting grid when the element's size asks for another grid size. */
  fit(elementWidth: number, elementHeight: number): void {
    const size = fluidGridSize(elementWidth, elementHeight, this.maxTexture)
    if (this.velocity && size.width === this.width && size.height === this.height) return
    this.dispose()
    this.width = size.width
    this.height = size.height
    this.texel[0] = 1 / size.width
    this.texel[1] = 1 / size.height
    this.velocity = this.pair()
    this.ink = this.pair()
    this.pressure = this.pair()
    this.divergence = this.target()
    this.curl = this.target()
    this.dirty = false
  }

  /** Splats the queued inputs in order; the radius counts in squared element heights. */
  apply(entries: readonly FluidEntry[], params: ResolvedParams, elementWidth: number, elementHeight: number): void {
    if (!this.velocity || !this.ink) return
    const aspect = elementWidth / elementHeight
    const radius = (clamp(params.cursorSize, 4, 600) / elementHeight) ** 2 * 0.35
    for (const entry of entries) {
      if (entry.angle === null) {
        this.splat(this.velocity, entry.u, entry.v, entry.du * splatForce, entry.dv * splatForce, 0, radius, aspect)
        this.splat(this.ink, entry.u, entry.v, 0.13, 0, 0, radius, aspect)
        continue
      }
      const small = 0.55 * radius
      const distance = 1.9 * Math.sqrt(0.5 * small)
      const force = splatForce * 0.08
      for (let k = 0; k < burstArms; k++) {
        const a = entry.angle + (k * 2 * Math.PI) / burstArms
        const x = entry.u + (Math.cos(a) * distance) / aspect
        const y = entry.v + Math.sin(a) * distance
        // A push of strength `force` toward a + 45°.
        this.splat(this.velocity, x, y, (Math.cos(a) - Math.sin(a)) * Math.SQRT1_2 * force, (Math.sin(a) + Math.cos(a)) * Math.SQRT1_2 * force, 0, small, aspect)
        this.splat(this.ink, x, y, 0.75, 0, 0, small, aspect)
      }
      this.splat(this.ink, entry.u, entry.v, 0.45, 0, 0, radius, aspect)
    }
    this.dirty = true
  }

  step(dt: number, params: ResolvedParams): void {
    const { velocity, ink, pressure, divergence, curl, meshes } = this
    if (!velocity || !ink || !pressure || !divergence || !curl) return
    const trail = clamp(params.trail, 0.1, 10)
    if (params.swirl > 0) {
      meshes.curl.program.uniforms.uVelocity.value = velocity.read.texture
      this.draw(meshes.curl, curl)
      const vorticity = meshes.vorticity.program.uniforms
      vorticity.uVelocity.value = velocity.read.texture
      vorticity.uCurl.value = curl.texture
      vorticity.uSwirl.value = clamp(params.swirl, 0, 2) * 40
      vorticity.uDt.value = dt
      this.drawPair(meshes.vorticity, velocity)
    }
    meshes.divergence.program.uniforms.uVelocity.value = velocity.read.texture
    this.draw(meshes.divergence, divergence)
    this.scale(pressure, 0.8)
    const solve = meshes.pressure.program.uniforms
    solve.uDivergence.value = divergence.texture
    for (let i = 0; i < pressureIterations; i++) {
      solve.uPressure.value = pressure.read.texture
      this.drawPair(meshes.pressure, pressure)
    }
    const gradient = meshes.gradient.program.uniforms
    gradient.uPressure.value = pressure.read.texture
    gradient.uVelocity.value = velocity.read.texture
    this.drawPair(meshes.gradient, velocity)
    const advect = meshes.advection.program.uniforms
    advect.uDt.value = dt
    advect.uVelocity.value = velocity.read.texture
    advect.uSource.value = velocity.read.texture
    advect.uFade.value = 1.4 / trail
    this.drawPair(meshes.advection, velocity)
    advect.uVelocity.value = velocity.read.texture
    advect.uSource.value = ink.read.texture
    advect.uFade.value = 1 / trail
    this.drawPair(meshes.advection, ink)
  }

  /** Back to rest: velocity, ink and pressure become zero. */
  clear(): void {
    if (!this.velocity || !this.ink || !this.pressure) return
    this.scale(this.velocity, 0)
    this.scale(this.ink, 0)
    this.scale(this.pressure, 0)
    this.dirty = false
  }

  dispose(): void {
    for (const pair of [this.velocity, this.ink, this.pressure]) {
      if (!pair) continue
      deleteTarget(this.gl, pair.read)
      deleteTarget(this.gl, pair.write)
    }
    for (const target of [this.divergence, this.curl]) if (target) deleteTarget(this.gl, target)
    this.velocity = this.ink = this.pressure = null
    this.divergence = this.curl = null
  }

  private target(): RenderTarget {
    const gl = this.gl as WebGL2RenderingContext & OGLRenderingContext
    return new RenderTarget(this.gl, {
      width: this.width,
      height: this.height,
      type: gl.HALF_FLOAT,
      format: gl.RGBA,
      internalFormat: gl.RGBA16F,
      minFilter: gl.LINEAR,
      magFilter: gl.LINEAR,
      depth: false,
    })
  }

  private pair(): Pair {
    const pair: Pair = {
      read: this.target(),
      write: this.target(),
      swap() {
        const read = pair.read
        pair.read = pair.write
        pair.write = read
      },
    }
    return pair
  }

  private splat(pair: Pair, u: number, v: number, x: number, y: number, z: number, radius: number, aspect: number): void {
    const uniforms = this.meshes.splat.program.uniforms
    uniforms.uTarget.value = pair.read.texture
    uniforms.uAspect.value = aspect
    const point = uniforms.uPoint.value as number[]
    point[0] = u
    point[1] = v
    const value = uniforms.uValue.value as number[]
    value[0] = x
    value[1] = y
    value[2] = z
    uniforms.uRadius.value = radius
    this.drawPair(this.meshes.splat, pair)
  }

  private scale(pair: Pair, factor: number): void {
    const uniforms = this.meshes.scale.program.uniforms
    uniforms.uSource.value = pair.read.texture
    uniforms.uValue.value = factor
    this.drawPair(this.meshes.scale, pair)
  }

  private draw(mesh: Mesh, target: RenderTarget): void {
    this.renderer.render({ scene: mesh, target, clear: false, sort: false, frustumCull: false })
  }

  private drawPair(mesh: Mesh, pair: Pair): void {
    this.draw(mesh, pair.write)
    pair.swap()
  }
}
