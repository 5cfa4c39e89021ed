// GLSL ES 3.00 sources of the wave background: the field pass (one texel per slat), the slat pass (one fragment
// per device pixel) and the eight programs of the cursor fluid.

export const passVertex = /* glsl */ `#version 300 es
in vec2 position;
void main() {
  gl_Position = vec4(position, 0.0, 1.0);
}
`

export const fieldFragment = /* glsl */ `#version 300 es
precision highp float;
uniform vec2 uSize;
uniform vec4 uGrid;
uniform vec2 uOrigin;
uniform vec2 uSlat;
uniform float uTime;
uniform float uScale;
uniform float uDirection;
uniform float uChop;
uniform float uStretch;
uniform float uGlint;
uniform float uContrast;
uniform float uPerspective;
uniform float uFog;
uniform float uIntro;
uniform float uFluid;
uniform sampler2D tVelocity;
uniform sampler2D tInk;
uniform vec2 uFluidTexel;
uniform float uInk;
uniform float uLean;
out vec4 fragColor;

const vec4 TURN = vec4(0.0, -0.95, 0.78, 1.62);
const vec4 LENGTH = vec4(2.6, 1.7, 1.12, 0.76);
const vec4 HEIGHT = vec4(1.0, 0.75, 0.5, 0.3);
const vec4 SHIFT = vec4(0.0, 2.3, 4.1, 1.1);

void main() {
  float c = floor(gl_FragCoord.x);
  float r = uGrid.y - 1.0 - floor(gl_FragCoord.y);
  vec2 centre = uOrigin + vec2(c, r) * uGrid.zw + uSlat * 0.5;
  float v = clamp(centre.y / uSize.y, 0.0, 1.0);

  vec2 flow = vec2(0.0);
  float ink = 0.0;
  if (uFluid > 0.5) {
    vec2 at = clamp(vec2(centre.x / uSize.x, 1.0 - centre.y / uSize.y), 0.0, 1.0);
    flow = texture(tVelocity, at).xy * uFluidTexel * uSize;
    ink = texture(tInk, at).x;
  }

  float horizon = mix(8.0, 0.5, uPerspective);
  float depth = (1.0 + horizon) / (v + horizon);
  vec2 world = vec2((centre.x - uSize.x * 0.5) / uSize.y * depth, (depth - 1.0) * horizon * 2.2);
  world -= flow * 0.00018 * depth;
  world /= max(uScale, 0.05);

  float t = uTime;
  float m = 0.55 * sin(0.9 * (0.23 * world.x + 0.41 * world.y) + 0.13 * t)
          + 0.3 * sin(1.4 * (-0.37 * world.x + 0.19 * world.y) - 0.09 * t);

  float s = 0.45 * uChop;
  float height = 0.0;
  float total = 0.0;
  for (int i = 0; i < 4; i++) {
    float a = uDirection + TURN[i];
    float k = 6.2831853 / LENGTH[i];
    float w = 0.35 * sqrt(9.81 * k);
    float theta = k * (world.x * cos(a) + world.y * sin(a)) - w * t + SHIFT[i] + m * (0.6 + 0.3 * float(i));
    height += HEIGHT[i] * (cos(theta) + s * cos(2.0 * theta));
    total += HEIGHT[i] * (1.0 + s);
  }

  float level = clamp(0.5 + 0.5 * height / (0.85 * total), 0.0, 1.0);
  float crest = smoothstep(0.6, 1.0, level);
  float glint = crest * crest * uGlint;
  float haze = mix(1.0, 1.0 - uFog, pow(1.0 - v, 1.4));
  float light = (pow(level, uContrast) + 0.8 * glint) * haze;

  float glow = 1.0 - exp(-1.6 * max(ink, 0.0) * uInk);
  light = 1.0 - (1.0 - clamp(light, 0.0, 1.0)) * (1.0 - glow);

  float front = 1.35 * uIntro;
  float reveal = 1.0 - smoothstep(front - 0.35, front, v);
  float band = (v - front + 0.22) / 0.07;
  float sweep = exp(-(band * band)) * (1.0 - uIntro);
  light = (light + 0.8 * sweep) * reveal;
  light = max(light, 0.045 * reveal);

  float span = clamp(mix(1.0 - uStretch, 1.0, level) + 0.3 * glow, 0.08, 1.0) * mix(0.1, 1.0, reveal);
  float tint = clamp(max(1.4 * glint, 0.9 * glow) + sweep, 0.0, 1.0);
  float lean = clamp(flow.x / 1400.0, -1.0, 1.0) * uLean * reveal;

  fragColor = vec4(clamp(light, 0.0, 1.0), span, tint, 0.5 + 0.5 * lean);
}
`

/** The slat pass; `neighbours` also looks at the left and right cells, which only tilted slats can reach. */
export function slatFragment(neighbours: boolean): string {
  return /* glsl */ `#version 300 es
precision highp float;
uniform sampler2D tField;
uniform vec2 uSize;
uniform float uDpr;
uniform vec4 uGrid;
uniform vec2 uOrigin;
uniform vec2 uSlat;
uniform float uRound;
uniform float uTilt;
uniform vec3 uColor;
uniform vec3 uGlintColor;
uniform vec4 uBackground;
out vec4 fragColor;

float coverageOf(vec2 local, vec2 cell, out vec4 texel) {
  texel = texelFetch(tField, ivec2(int(cell.x), int(uGrid.y - 1.0 - cell.y)), 0);
  vec2 offset = local - cell * uGrid.zw - uSlat * 0.5;
${
    neighbours
      ? `float angle = (texel.a - 0.5) * 2.0 * uTilt;
  float ca = cos(angle);
  float sa = sin(angle);
  vec2 turned = vec2(ca * offset.x + sa * offset.y, ca * offset.y - sa * offset.x);`
      : 'vec2 turned = offset;'
  }
  vec2 half_ = vec2(uSlat.x * 0.5, uSlat.y * 0.5 * texel.g);
  float radius = uRound * min(half_.x, half_.y);
  vec2 q = abs(turned) - half_ + radius;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  return clamp(0.5 - d * uDpr, 0.0, 1.0) * texel.r;
}

void main() {
  vec2 p = vec2(gl_FragCoord.x, uSize.y * uDpr - gl_FragCoord.y) / uDpr;
  vec2 local = p - uOrigin;
  vec2 cell = floor(local / uGrid.zw);
  vec4 background = vec4(uBackground.rgb * uBackground.a, uBackground.a);

  float best = 0.0;
  vec4 bestTexel = vec4(0.0);
  for (int k = ${neighbours ? -1 : 0}; k <= ${neighbours ? 1 : 0}; k++) {
    vec2 candidate = vec2(cell.x + float(k), cell.y);
    if (candidate.x < 0.0 || candidate.y < 0.0 || candidate.x >= uGrid.x || candidate.y >= uGrid.y) continue;
    vec4 texel;
    float coverage = coverageOf(local, candidate, texel);
    if (coverage > best) {
      best = coverage;
      bestTexel = texel;
    }
  }
  vec4 slat = vec4(mix(uColor, uGlintColor, bestTexel.b) * best, best);
  fragColor = slat + background * (1.0 - slat.a);
}
`
}

export const fluidVertex = /* glsl */ `#version 300 es
in vec2 position;
uniform vec2 uTexel;
out vec2 vUv;
out vec2 vL;
out vec2 vR;
out vec2 vT;
out vec2 vB;
void main() {
  vUv = position * 0.5 + 0.5;
  vL = vUv - vec2(uTexel.x, 0.0);
  vR = vUv + vec2(uTexel.x, 0.0);
  vT = vUv + vec2(0.0, uTexel.y);
  vB = vUv - vec2(0.0, uTexel.y);
  gl_Position = vec4(position, 0.0, 1.0);
}
`

const fluidHead = /* glsl */ `#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vL;
in vec2 vR;
in vec2 vT;
in vec2 vB;
out vec4 fragColor;
`

export const splatFragment = `${fluidHead}
uniform sampler2D uTarget;
uniform float uAspect;
uniform vec2 uPoint;
uniform vec3 uValue;
uniform float uRadius;
void main() {
  vec2 offset = vUv - uPoint;
  offset.x *= uAspect;
  float falloff = exp(-dot(offset, offset) / uRadius);
  fragColor = vec4(texture(uTarget, vUv).rgb + uValue * falloff, 1.0);
}
`

export const curlFragment = `${fluidHead}
uniform sampler2D uVelocity;
void main() {
  float L = texture(uVelocity, vL).y;
  float R = texture(uVelocity, vR).y;
  float T = texture(uVelocity, vT).x;
  float B = texture(uVelocity, vB).x;
  fragColor = vec4(0.5 * (R - L - T + B), 0.0, 0.0, 1.0);
}
`

export const vorticityFragment = `${fluidHead}
uniform sampler2D uVelocity;
uniform sampler2D uCurl;
uniform float uSwirl;
uniform float uDt;
void main() {
  float L = texture(uCurl, vL).x;
  float R = texture(uCurl, vR).x;
  float T = texture(uCurl, vT).x;
  float B = texture(uCurl, vB).x;
  float C = texture(uCurl, vUv).x;
  vec2 force = 0.5 * vec2(abs(T) - abs(B), abs(R) - abs(L));
  force = force / (length(force) + 0.0001) * uSwirl * C;
  force.y *= -1.0;
  vec2 velocity = texture(uVelocity, vUv).xy + force * uDt;
  fragColor = vec4(clamp(velocity, -1000.0, 1000.0), 0.0, 1.0);
}
`

export const divergenceFragment = `${fluidHead}
uniform sampler2D uVelocity;
void main() {
  vec2 M = texture(uVelocity, vUv).xy;
  float L = texture(uVelocity, vL).x;
  float R = texture(uVelocity, vR).x;
  float T = texture(uVelocity, vT).y;
  float B = texture(uVelocity, vB).y;
  if (vL.x < 0.0) L = -M.x;
  if (vR.x > 1.0) R = -M.x;
  if (vT.y > 1.0) T = -M.y;
  if (vB.y < 0.0) B = -M.y;
  fragColor = vec4(0.5 * (R - L + T - B), 0.0, 0.0, 1.0);
}
`

export const pressureFragment = `${fluidHead}
uniform sampler2D uPressure;
uniform sampler2D uDivergence;
void main() {
  float L = texture(uPressure, vL).x;
  float R = texture(uPressure, vR).x;
  float T = texture(uPressure, vT).x;
  float B = texture(uPressure, vB).x;
  float divergence = texture(uDivergence, vUv).x;
  fragColor = vec4((L + R + T + B - divergence) * 0.25, 0.0, 0.0, 1.0);
}
`

export const gradientFragment = `${fluidHead}
uniform sampler2D uPressure;
uniform sampler2D uVelocity;
void main() {
  float L = texture(uPressure, vL).x;
  float R = texture(uPressure, vR).x;
  float T = texture(uPressure, vT).x;
  float B = texture(uPressure, vB).x;
  vec2 velocity = texture(uVelocity, vUv).xy - vec2(R - L, T - B);
  fragColor = vec4(velocity, 0.0, 1.0);
}
`

export const advectionFragment = `${fluidHead}
uniform sampler2D uVelocity;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uDt;
uniform float uFade;
void main() {
  vec2 from = vUv - uDt * texture(uVelocity, vUv).xy * uTexel;
  fragColor = texture(uSource, from) / (1.0 + uFade * uDt);
}
`

export const scaleFragment = `${fluidHead}
uniform sampler2D uSource;
uniform float uValue;
void main() {
  fragColor = texture(uSource, vUv) * uValue;
}
`
