#include "engine/render/Shaders.h"

namespace eng::render::shaders {

#define SM_SHADER_HEADER "#version 330 core\nprecision highp float;\n"

const char* const kShaderHeader = SM_SHADER_HEADER;

// Everything lit arrives merged in world space. The vertex stage turns the sRGB vertex
// colour linear and finds the point in both shadow maps, moved off the surface along its
// normal so that a surface never shadows itself (no acne) while the depth bias stays small
// enough that shadows still touch what casts them (no gap at the feet).
const char* const kLitVertex = SM_SHADER_HEADER R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_surface;
uniform mat4 u_viewProj;
uniform mat4 u_shadowStaticMatrix;
uniform mat4 u_shadowDynamicMatrix;
uniform vec2 u_normalOffset;
out vec3 v_normal;
out vec3 v_color;
out vec3 v_world;
out vec3 v_shadowStatic;
out vec3 v_shadowDynamic;
out float v_ao;
flat out float v_material;
out vec2 v_broad;
void main() {
  vec3 n = normalize(a_normal);
  // Broad colour patches are metres across: the vertices (a grid on large surfaces) carry
  // them, sampled when the geometry is merged, which saves a texture read per pixel and
  // one per vertex.
  v_broad = a_surface.zw;
  v_normal = n;
  // Gamma 2 rather than the exact sRGB curve: a square here and a square root at the end
  // cost far less than two powers per pixel on a software rasteriser, and look the same.
  v_color = a_color.rgb * a_color.rgb;
  v_world = a_position;
  v_ao = a_surface.y;
  v_material = a_surface.x * 255.0;
  v_shadowStatic = (u_shadowStaticMatrix * vec4(a_position + n * u_normalOffset.x, 1.0)).xyz;
  v_shadowDynamic = (u_shadowDynamicMatrix * vec4(a_position + n * u_normalOffset.y, 1.0)).xyz;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Linear lighting: one warm sun (shadowed by the cached campus map and the per-frame map of
// moving things), a cool sky above and a warm bounce below, both dimmed by the baked
// ambient occlusion; then a gentle filmic curve, sRGB encoding and fog towards the sky's
// horizon colour.
//
// Materials are rows of a table rather than branches: software rasterisers run every side
// of a branch for every pixel, so each pixel pays for one path whatever it shows. Each
// material sets a broad and a fine noise (both projected along the surface's main axis from
// one tiling texture; the fine one stretched for grain), a grid of cells (tiles, bricks,
// planks, slabs) with its joint lines and per-cell shade, relief, and shine. Rows:
//   a: broad scale, broad amount, fine scale u, fine scale v
//   b: fine amount, relief, roughness, specular
//   c: cell width, cell height, joint width, joint colour (times the surface colour)
//   d: course offset (bricks), per-cell shade, sky reflection (glass), light wrap (skin)
//   e: yellowing of broad patches (grass), -, highlight power (from the roughness), -
// SHADOW_TAPS (0, 1 or 2) is set when the program is built, one program per quality.
const char* const kLitFragmentBody = R"(
in vec3 v_normal;
in vec3 v_color;
in vec3 v_world;
in vec3 v_shadowStatic;
in vec3 v_shadowDynamic;
in float v_ao;
flat in float v_material;
in vec2 v_broad;
uniform sampler2D u_noise;
uniform highp sampler2DShadow u_shadowStatic;
uniform highp sampler2DShadow u_shadowDynamic;
uniform vec4 u_shadowTexel;
uniform vec4 u_matA[16];
uniform vec4 u_matB[16];
uniform vec4 u_matC[16];
uniform vec4 u_matD[16];
uniform vec4 u_matE[16];
uniform vec3 u_lightDir;
uniform vec3 u_sunColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_skyReflection;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
uniform float u_exposure;
layout(location = 0) out vec4 o_color;

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float inMap(vec3 c) { return step(0.0, c.x) * step(c.x, 1.0) * step(0.0, c.y) * step(c.y, 1.0) * step(c.z, 1.0); }

float sunVisibility() {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  vec3 s = v_shadowStatic;
  vec3 d = v_shadowDynamic;
#if SHADOW_TAPS >= 2
  // Two filtered taps across the diagonal, each blending four comparisons: a soft ramp over
  // about three texels instead of a staircase.
  vec2 a = u_shadowTexel.xy * vec2(0.8, 0.9);
  float vs = 0.5 * (texture(u_shadowStatic, vec3(s.xy + a, s.z)) + texture(u_shadowStatic, vec3(s.xy - a, s.z)));
#else
  float vs = texture(u_shadowStatic, s);
#endif
  float vd = texture(u_shadowDynamic, d);
  return min(mix(1.0, vs, inMap(s)), mix(1.0, vd, inMap(d)));
#endif
}

vec3 filmic(vec3 x) {
  // A gentle toe and shoulder: a fitted film curve, half blended towards a plain roll-off.
  vec3 f = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return mix(f, x / (1.0 + x), 0.5);
}

void main() {
  vec3 n = normalize(v_normal);
  vec3 p = v_world;
  vec3 an = abs(n);
  // The surface's main axis picks the projection (and the world axes its slopes bend).
  bool yMain = an.y >= max(an.x, an.z), xMain = !yMain && an.x >= an.z;
  vec2 uv = yMain ? p.xz : (xMain ? p.zy : p.xy);
  vec3 tu = yMain ? vec3(1.0, 0.0, 0.0) : (xMain ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0));
  vec3 tv = yMain ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
  int m = int(v_material + 0.5);
  vec4 A = u_matA[m], B = u_matB[m], C = u_matC[m], D = u_matD[m], E = u_matE[m];

  vec2 broad = v_broad;
  vec4 fine = texture(u_noise, uv * A.zw);
  vec3 albedo = v_color * (1.0 + A.y * (broad.x - 0.5) + B.x * (fine.a - 0.5));
  albedo = mix(albedo, albedo * vec3(1.22, 1.08, 0.6), E.x * smoothstep(0.5, 0.8, broad.y));

  // Cells: every other course shifted for bricks, each cell its own shade, joints between.
  vec2 cell = max(C.xy, vec2(0.001));
  vec2 q = vec2(uv.x + D.x * cell.x * mod(floor(uv.y / cell.y), 2.0), uv.y);
  vec2 f = fract(q / cell);
  vec2 edge = min(f, 1.0 - f) * cell;
  float pixel = length(fwidth(uv));
  float joint = step(0.0005, C.x) * (1.0 - smoothstep(C.z * 0.5, C.z, min(edge.x, edge.y)));
  joint *= 1.0 - smoothstep(C.z, C.z * 4.0, pixel);  // joints thinner than a pixel fade out
  albedo *= 1.0 + step(0.0005, C.x) * D.y * (hash12(floor(q / cell)) - 0.5);
  albedo = mix(albedo, v_color * C.w, joint);

  n = normalize(n - B.y * ((fine.g - 0.5) * tu + (fine.b - 0.5) * tv));
  vec3 l = -u_lightDir;
  vec3 toEye = u_cameraPos - p;
  float dist = length(toEye);
  vec3 v = toEye / dist;
  float rim = 1.0 - max(dot(n, v), 0.0);
  float fresnel = rim * rim;
  fresnel *= fresnel;
  albedo = mix(albedo, u_skyReflection, D.z * (0.15 + 0.85 * fresnel));
  float ndl = max((dot(n, l) + D.w) / (1.0 + D.w), 0.0);
  float sun = ndl * sunVisibility();
  float ao = v_ao;
  vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5) * ao;
  vec3 h = normalize(l + v);
  float power = E.z;
  float spec = B.w * pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 8.0 * (1.0 - joint);
  // Occlusion dims some of the sun too: corners read as corners even in full light.
  vec3 c = albedo * (ambient + u_sunColor * sun * mix(1.0, ao, 0.7)) + u_sunColor * spec * sun;
  c = sqrt(filmic(c * u_exposure));
  c = mix(c, u_fogColor, 1.0 - exp2(-dist * u_fogDensity));
  o_color = vec4(c, 1.0);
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
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
out vec2 v_uv;
out vec3 v_world;
out float v_light;
void main() {
  v_uv = a_uv;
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
uniform sampler2D u_texture;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 c = texture(u_texture, v_uv).rgb * v_light;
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
