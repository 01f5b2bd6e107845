#include "engine/render/Shaders.h"

namespace eng::render::shaders {

#define SM_SHADER_HEADER "#version 330 core\nprecision highp float;\n"

const char* const kShaderHeader = SM_SHADER_HEADER;

// Everything lit arrives merged in world space. On a software rasteriser every output of
// this stage is set up per triangle and interpolated per pixel, four floats at a time, so
// the outputs are packed into four vectors and whatever is smooth over a metre is worked
// out here rather than per pixel: the broad colour patches and the grass's yellowing (the
// vertices are a grid of about a metre on large surfaces), the fog, the sun's occlusion.
// Both shadow maps look along the sun with the same rotation, so the point in the campus
// map is enough: the near map's point is a scale and offset of it. The point is moved off
// the surface along its normal so that a surface never shadows itself (no acne) while the
// depth bias stays small enough that shadows still touch what casts them (no gap at the
// feet).
const char* const kLitVertex = SM_SHADER_HEADER R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_surface;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
uniform float u_normalOffset;
uniform vec3 u_cameraPos;
uniform float u_fogDensity;
uniform vec2 u_broadLook[16];
out vec4 v_colorAo;
out vec4 v_normalMaterial;
out vec4 v_worldFog;
out vec4 v_shadowSunAo;
void main() {
  vec3 n = normalize(a_normal);
  float material = a_surface.x * 255.0;
  // Per material: how much the broad patches shade the colour, and how much they yellow it.
  vec2 look = u_broadLook[int(material + 0.5)];
  // Gamma 2 rather than the exact sRGB curve: a square here and a square root at the end
  // cost far less than two powers per pixel on a software rasteriser, and look the same.
  vec3 color = a_color.rgb * a_color.rgb * (1.0 + look.x * (a_surface.z - 0.5));
  color = mix(color, color * vec3(1.22, 1.08, 0.6), look.y * smoothstep(0.5, 0.8, a_surface.w));
  v_colorAo = vec4(color, a_surface.y);
  // A triangle never mixes materials, so the id interpolates to itself.
  v_normalMaterial = vec4(n, material);
  v_worldFog = vec4(a_position, 1.0 - exp2(-length(u_cameraPos - a_position) * u_fogDensity));
  // Occlusion dims some of the sun too: corners read as corners even in full light.
  v_shadowSunAo = vec4((u_shadowMatrix * vec4(a_position + n * u_normalOffset, 1.0)).xyz, mix(1.0, a_surface.y, 0.7));
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Linear lighting: one warm sun (shadowed by the cached campus map and the per-frame map of
// moving things), a cool sky above and a warm bounce below, both dimmed by the baked
// ambient occlusion; then a gentle filmic curve, sRGB encoding and fog towards the sky's
// horizon colour. The exposure is already in the light colours.
//
// Materials are rows of a table rather than branches: software rasterisers run every side
// of a branch for every pixel, so each pixel pays for one path whatever it shows. Each
// material sets a fine noise (projected along the surface's main axis from one tiling
// texture, stretched for grain), a grid of cells (tiles, bricks, planks, slabs) with its
// joint lines and per-cell shade, relief, and shine. The rows hold what the pixel needs in
// the form it needs it (ScenePass.cpp fills them from the readable table there):
//   A: fine scale u, fine scale v, fine amount, relief
//   B: highlight sharpness, highlight strength, sky reflection (glass), 1 / (1 + light wrap)
//   C: cells per metre across, cells per metre up, joint colour (times the surface colour),
//      course offset in cells (bricks)
//   D: cell width and height in half joint widths, 1 / (3 joint widths), per-cell shade
// SHADOW_TAPS (0, 1 or 2) is set when the program is built, one program per quality.
const char* const kLitFragmentBody = R"(
in vec4 v_colorAo;
in vec4 v_normalMaterial;
in vec4 v_worldFog;
in vec4 v_shadowSunAo;
uniform sampler2D u_noise;
uniform highp sampler2DShadow u_shadowStatic;
uniform highp sampler2DShadow u_shadowDynamic;
uniform vec2 u_campusTap;
uniform vec3 u_nearScale;
uniform vec3 u_nearOffset;
uniform vec4 u_matA[16];
uniform vec4 u_matB[16];
uniform vec4 u_matC[16];
uniform vec4 u_matD[16];
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambientLevel;
uniform vec3 u_ambientSlope;
uniform vec3 u_skyReflection;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
layout(location = 0) out vec4 o_color;

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float sunVisibility() {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  vec3 s = v_shadowSunAo.xyz;
  vec3 d = s * u_nearScale + u_nearOffset;
#if SHADOW_TAPS >= 2
  // Two filtered taps across the diagonal, each blending four comparisons: a soft ramp over
  // about three texels instead of a staircase.
  vec2 a = u_campusTap;
  float vs = 0.5 * (texture(u_shadowStatic, vec3(s.xy + a, s.z)) + texture(u_shadowStatic, vec3(s.xy - a, s.z)));
#else
  float vs = texture(u_shadowStatic, s);
#endif
  // Points beyond a map read its cleared edge, and are lit by it.
  return min(vs, texture(u_shadowDynamic, d));
#endif
}

vec3 filmic(vec3 x) {
  // A gentle toe and shoulder: a fitted film curve, half blended towards a plain roll-off.
  vec3 f = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return mix(f, x / (1.0 + x), 0.5);
}

void main() {
  // Not normalised: flat faces interpolate to unit length, and the relief below normalises.
  vec3 n = v_normalMaterial.xyz;
  vec3 p = v_worldFog.xyz;
  vec3 an = abs(n);
  // The surface's main axis picks the projection (and the world axes its slopes bend).
  bool yMain = an.y >= max(an.x, an.z), xMain = !yMain && an.x >= an.z;
  vec2 uv = yMain ? p.xz : (xMain ? p.zy : p.xy);
  vec3 tu = xMain ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
  vec3 tv = yMain ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
  int m = int(v_normalMaterial.w + 0.5);
  vec4 A = u_matA[m], B = u_matB[m], C = u_matC[m], D = u_matD[m];

  vec3 base = v_colorAo.rgb;
  vec4 fine = texture(u_noise, uv * A.xy);
  vec3 albedo = base * (1.0 + A.z * (fine.a - 0.5));

  // Cells: every other course shifted for bricks, each cell its own shade, joints between.
  // Measured in cells and half joint widths, so the pixel multiplies where it would divide.
  vec2 cells = uv * C.xy;
  cells.x += C.w * step(0.5, fract(cells.y * 0.5));
  vec2 id = floor(cells);
  vec2 f = cells - id;
  vec2 edge = min(f, 1.0 - f) * D.xy;
  float joint = 1.0 - smoothstep(1.0, 2.0, min(edge.x, edge.y));
  // Joints thinner than a pixel fade out (at once where there are no cells).
  joint *= smoothstep(0.0, 1.0, 4.0 / 3.0 - length(fwidth(uv)) * D.z);
  albedo *= 1.0 + D.w * (hash12(id) - 0.5);
  albedo = mix(albedo, base * C.z, joint);

  n = normalize(n - A.w * ((fine.g - 0.5) * tu + (fine.b - 0.5) * tv));
  vec3 toEye = u_cameraPos - p;
  vec3 v = toEye * inversesqrt(dot(toEye, toEye));
  float rim = 1.0 - max(dot(n, v), 0.0);
  float fresnel = rim * rim;
  fresnel *= fresnel;
  albedo = mix(albedo, u_skyReflection, B.z * (0.15 + 0.85 * fresnel));
  float sun = max(1.0 - B.w * (1.0 - dot(n, u_toSun)), 0.0) * sunVisibility();
  vec3 ambient = (u_ambientLevel + u_ambientSlope * n.y) * v_colorAo.a;
  // The highlight as (1 - k (1 - cos))^16: the same lobe as a power of the cosine where it
  // shows, in four squarings instead of a logarithm and an exponential.
  float spec = max(1.0 - B.x * (1.0 - dot(n, normalize(u_toSun + v))), 0.0);
  spec *= spec;
  spec *= spec;
  spec *= spec;
  spec *= B.y * spec * (1.0 - joint);
  vec3 c = albedo * (ambient + u_sunColor * (sun * v_shadowSunAo.w)) + u_sunColor * (spec * sun);
  c = sqrt(filmic(c));
  o_color = vec4(mix(c, u_fogColor, v_worldFog.w), 1.0);
}
)";

// Depth only, from the sun.
const char* const kShadowVertex = SM_SHADER_HEADER R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * vec4(a_position, 1.0); }
)";

const char* const kShadowFragment = SM_SHADER_HEADER R"(
void main() {}
)";

// One triangle at the far plane, drawn after the opaque geometry with the depth test on, so
// only pixels nothing covers are shaded. The view ray is interpolated from the corners.
const char* const kSkyVertex = SM_SHADER_HEADER R"(
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
out vec3 v_dir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_dir = u_forward + p.x * u_right + p.y * u_up;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A gradient from the horizon to the zenith, the sun's disc and glow, and (with CLOUDS
// defined) soft clouds on a high flat layer, lit on the side facing the sun. The sky can
// fill the screen, so every pixel counts on a software rasteriser: the gradient's power
// curve is approximated with a square root (x^0.55 ~ 0.85 sqrt(x) + 0.15 x, within 0.01
// everywhere on [0, 1]), the glow's powers are products, and the two octaves of cloud noise
// were summed into one texture when the pass started, so a pixel reads it once.
const char* const kSkyFragmentBody = R"(
in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec2 u_cloudOffset;
uniform sampler2D u_clouds;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 d = normalize(v_dir);
  float up = max(d.y, 0.0);
  vec3 c = d.y > 0.0 ? mix(u_horizon, u_zenith, 0.85 * sqrt(up) + 0.15 * up)
                     : mix(u_horizon, u_ground, min(1.0, -d.y * 5.0));
  float sun = max(dot(d, u_sunDir), 0.0);
  float sun2 = sun * sun, sun4 = sun2 * sun2, sun8 = sun4 * sun4;
  c += u_sunColor * (sun8 * sun8 * sun8 * 0.18 + sun4 * 0.06);
#ifdef CLOUDS
  // Below the layer's horizon the cover is zero; the bound keeps the read finite there.
  vec2 uv = d.xz / max(d.y + 0.12, 0.05) * 0.045 + u_cloudOffset;
  float shape = texture(u_clouds, uv).r;
  float cover = smoothstep(0.45, 0.75, shape) * smoothstep(0.01, 0.2, d.y);
  vec3 cloud = mix(vec3(0.74, 0.78, 0.86), vec3(1.0, 0.98, 0.94), 0.55 + 0.45 * sun);
  cloud = mix(cloud, vec3(0.8, 0.82, 0.86), smoothstep(0.7, 0.95, shape) * 0.35);
  c = mix(c, cloud, cover * 0.9);
#endif
  float disc = smoothstep(0.99985, 0.99993, sun);
  c = mix(c, vec3(1.0, 0.98, 0.9), disc);
  o_color = vec4(c, 1.0);
}
)";

// A soft dark disc on the ground under a character.
const char* const kBlobVertex = SM_SHADER_HEADER R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_local;
uniform mat4 u_viewProj;
out vec2 v_local;
void main() {
  v_local = a_local;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kBlobFragment = SM_SHADER_HEADER R"(
in vec2 v_local;
uniform float u_strength;
layout(location = 0) out vec4 o_color;
void main() {
  float r = length(v_local);
  o_color = vec4(0.0, 0.0, 0.02, u_strength * (1.0 - smoothstep(0.25, 1.0, r)));
}
)";

// The lettering of text signs: quads just in front of their plates, all signs in one
// batch from the lettering atlas, lit like the plate's front face so they do not glow.
const char* const kSignVertex = SM_SHADER_HEADER R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec3 a_normal;
layout(location = 3) in vec4 a_ink;
layout(location = 4) in vec4 a_plate;
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
out vec2 v_uv;
out vec3 v_world;
out float v_light;
out vec3 v_ink;
out vec3 v_plate;
void main() {
  v_uv = a_uv;
  v_ink = a_ink.rgb;
  v_plate = a_plate.rgb;
  v_world = a_position;
  float diffuse = clamp(dot(normalize(a_normal), -u_lightDir) * 0.85 + 0.15, 0.0, 1.0);
  v_light = min(0.62 + 0.8 * diffuse * dot(u_lightColor, vec3(1.0 / 3.0)), 1.1);
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kSignFragment = SM_SHADER_HEADER R"(
in vec2 v_uv;
in vec3 v_world;
in float v_light;
in vec3 v_ink;
in vec3 v_plate;
uniform sampler2D u_texture;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
layout(location = 0) out vec4 o_color;
void main() {
  // The atlas holds how much of the pixel the letters cover.
  vec3 c = mix(v_plate, v_ink, texture(u_texture, v_uv).r) * v_light;
  if (u_fogDensity > 0.0) c = mix(c, u_fogColor, 1.0 - exp2(-length(v_world - u_cameraPos) * u_fogDensity));
  o_color = vec4(c, 1.0);
}
)";

// Unlit see-through meshes (beacons, glows), drawn with a vertex stage of their own that
// passes colour and alpha straight through: their own colour, fading where the surface
// turns edge-on to the eye and on flat tops, so a column reads as soft light rather than
// as a glass tube.
const char* const kGlowVertex = SM_SHADER_HEADER R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_world;
void main() {
  v_normal = a_normal;
  v_color = a_color;
  v_world = a_position;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kGlowFragment = SM_SHADER_HEADER R"(
in vec3 v_normal;
in vec4 v_color;
in vec3 v_world;
uniform vec3 u_cameraPos;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  vec3 toEye = normalize(u_cameraPos - v_world);
  float facing = abs(dot(n, toEye));
  float a = v_color.a * pow(facing, 0.9) * (1.0 - abs(n.y));
  o_color = vec4(v_color.rgb, a);
}
)";

// The reduced-resolution 3D view stretched over the frame. A textured triangle rather
// than a framebuffer blit: Mesa's software rasteriser waits for the whole scene to finish
// before a blit, but queues a draw that samples it.
const char* const kUpscaleVertex = SM_SHADER_HEADER R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = SM_SHADER_HEADER R"(
in vec2 v_uv;
uniform sampler2D u_scene;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(texture(u_scene, v_uv).rgb, 1.0); }
)";

// Edge smoothing of the finished 3D view at high quality: where the local contrast is
// high, blend along the edge's direction (the well-known fast approximate scheme).
const char* const kFxaaFragment = SM_SHADER_HEADER R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform vec2 u_texel;
layout(location = 0) out vec4 o_color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  // The middle and its four diagonal neighbours read whole texels, which a software
  // rasteriser fetches at a quarter of the cost of a filtered read; only the two reads along
  // the edge blend. No branches: a software rasteriser runs both sides of one anyway.
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(u_scene, 0) - 1;
  vec3 rgbM = texelFetch(u_scene, p, 0).rgb;
  float lNW = luma(texelFetch(u_scene, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float lNE = luma(texelFetch(u_scene, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float lSW = luma(texelFetch(u_scene, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float lSE = luma(texelFetch(u_scene, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lM = luma(rgbM);
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * u_texel;
  vec3 a = 0.5 * (texture(u_scene, v_uv - dir / 6.0).rgb + texture(u_scene, v_uv + dir / 6.0).rgb);
  float edge = step(max(0.04, lMax * 0.125), lMax - lMin);
  o_color = vec4(mix(rgbM, a, edge), 1.0);
}
)";

#undef SM_SHADER_HEADER

}  // namespace eng::render::shaders
