// The backend's shaders, GLSL ES 3.00. Platform-private: only the GL backend includes this.
#pragma once

namespace platform::glsl {

// Sprites and UI: positions already in the target's space through two rows of an affine map.
// The depth places a world sprite in the drawing order for the occlusion pass (later is nearer);
// it is 0 where the depth test is off.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aDepth;
uniform vec3 uRowX;
uniform vec3 uRowY;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 p = vec3(aPos, 1.0);
  gl_Position = vec4(dot(uRowX, p), dot(uRowY, p), aDepth, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// Textures hold premultiplied alpha; the vertex colour is premultiplied too.
inline constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

// Sprites drawn in plain white: the texture alone, with no colour to interpolate or multiply.
inline constexpr const char* kPlainFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv); }
)";

// Rectangles of one colour.
inline constexpr const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// A target copied pixel for pixel into another of its size.
inline constexpr const char* kCopyFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texelFetch(uTex, ivec2(gl_FragCoord.xy), 0); }
)";

// The occlusion pass writes only the depth of the sprites' opaque cores.
inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// Sprite masks write only the stencil: what is too transparent is not part of the shape.
inline constexpr const char* kMaskFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
uniform float uCutoff;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  vec4 c = texture(uTex, vUv);
  if (c.a <= uCutoff) discard;
  oColor = c;
}
)";

// A triangle that covers the screen, from the vertex index alone.
inline constexpr const char* kFullscreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Bloom, step 1: a quarter-size downsample keeping what is brighter than the threshold, with a
// soft knee. Where the world's size is a multiple of four, the one filtered tap lands halfway
// between the four texels in the middle of each 4 x 4 block, so it reads their average.
inline constexpr const char* kBrightFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
uniform float uThreshold;
in vec2 vUv;
out vec4 oColor;
void main() {
  vec3 c = texture(uTex, vUv).rgb;
  float bright = max(c.r, max(c.g, c.b));
  float knee = max(uThreshold * 0.5, 1e-4);
  float soft = clamp(bright - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  float keep = max(soft, bright - uThreshold) / max(bright, 1e-4);
  oColor = vec4(c * keep, 1.0);
}
)";

// Bloom, the last step of the bloom-only look: added over a copy of the world in the blend.
inline constexpr const char* kBloomAddFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
uniform float uIntensity;
in vec2 vUv;
out vec4 oColor;
void main() { oColor = vec4(texture(uTex, vUv).rgb * uIntensity, 0.0); }
)";

// Bloom, step 2: a separable Gaussian, 9 taps folded into 5 linear fetches.
inline constexpr const char* kBlurFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
uniform vec2 uStep;
in vec2 vUv;
out vec4 oColor;
void main() {
  vec3 c = texture(uTex, vUv).rgb * 0.2270270270;
  c += texture(uTex, vUv + uStep * 1.3846153846).rgb * 0.3162162162;
  c += texture(uTex, vUv - uStep * 1.3846153846).rgb * 0.3162162162;
  c += texture(uTex, vUv + uStep * 3.2307692308).rgb * 0.0702702703;
  c += texture(uTex, vUv - uStep * 3.2307692308).rgb * 0.0702702703;
  oColor = vec4(c, 1.0);
}
)";

// The post pass: lens distortion, chromatic aberration, bloom, exposure, hue, saturation,
// vignette, in the order a camera's light would meet them. The backend builds one program per
// set of effects in use: it puts a line `#define POST_<EFFECT> 0|1` for each effect after the
// version line, so an effect at zero strength costs no texture fetch and no arithmetic.
inline constexpr const char* kPostFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform mat3 uGrade;        // exposure, then the hue's turn, then the saturation, as one map
uniform vec2 uFringe;       // the red and blue pull at the middle of a side, per texture axis
uniform float uDistortion;  // -1..1
uniform float uVignette;    // 0..1
uniform float uVignetteSmooth;
uniform vec3 uVignetteColor;
in vec2 vUv;
out vec4 oColor;

vec2 Distort(vec2 uv) {
  vec2 c = uv - 0.5;
  // Below 0 the picture bulges (barrel), above 0 it pinches; corners stay on the corners, so
  // no border shows at any strength.
  float k = -uDistortion * 0.6;
  float f = (1.0 + k * dot(c, c)) / (1.0 + k * 0.5);
  return 0.5 + c * f;
}

void main() {
#if POST_DISTORTION
  vec2 uv = Distort(vUv);
#else
  vec2 uv = vUv;
#endif
  vec3 col;
#if POST_ABERRATION
  // The fringe grows from nothing over the middle of the picture toward the corners, as a
  // lens's does: none within 0.4 of the way to a corner, uFringe at the middle of a side, 2.7
  // times that in a corner.
  vec2 c = (uv - 0.5) * 2.0;
  vec2 shift = c * (smoothstep(0.4, 1.0, length(c) * 0.70710678) * 1.9314) * uFringe;
  col.r = texture(uScene, uv - shift).r;
  col.g = texture(uScene, uv).g;
  col.b = texture(uScene, uv + shift).b;
#else
  col = texture(uScene, uv).rgb;
#endif
#if POST_BLOOM
  col += texture(uBloom, uv).rgb * uBloomIntensity;
#endif
#if POST_COLOR
  col = uGrade * col;
#endif
#if POST_VIGNETTE
  float edge = length(vUv - 0.5) * 1.41421356;
  float inner = 1.0 - uVignette;
  float v = smoothstep(inner * 0.8, inner * 0.8 + 0.25 + uVignetteSmooth, edge) * min(1.0, uVignette * 1.6);
  col = mix(col, uVignetteColor, v);
#endif
  oColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

}  // namespace platform::glsl
