#include "engine/render/Shaders.h"

namespace eng::render::shaders {

// Everything lit arrives merged in world space, and the light is worked out here, per
// vertex: on a software rasteriser every pixel's instruction counts, while the vertices are
// a grid of about a metre on large surfaces and a few per person. The sun (its wrap round
// the shade and its highlight), the cool sky and warm bounce dimmed by the baked ambient
// occlusion, the broad colour patches, the grass's yellowing, the sky's reflection on glass
// and the fog all vary slowly enough over a metre to interpolate. What is left per pixel is
// the sun's shadow and the material's detail layer (joints, cell shades, grain), one read
// each. The outputs are packed four floats at a time, as the rasteriser interpolates them.
// The shadow map's point is moved off
// the surface along its normal so that a surface never shadows itself (no acne) while the
// depth bias stays small enough that shadows still touch what casts them (no gap at the
// feet).
const char* const kLitVertex = R"(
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
// Per material: 1 / (1 + light wrap), highlight sharpness, highlight strength, sky reflection.
uniform vec4 u_lightLook[16];
// Per material: detail repeats per metre across and up, and its layer.
uniform vec4 u_detailScale[16];
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambientLevel;
uniform vec3 u_ambientSlope;
uniform vec3 u_skyReflection;
out vec4 v_shadeFog;
out vec4 v_sunDetailU;
out vec4 v_shadowDetailV;
flat out float v_layer;
void main() {
  vec3 n = normalize(a_normal);
  int m = int(a_surface.x * 255.0 + 0.5);
  // Per material: how much the broad patches shade the colour, and how much they yellow it.
  vec2 look = u_broadLook[m];
  vec4 light = u_lightLook[m];
  // Gamma 2 rather than the exact sRGB curve: a square here and a square root at the end
  // cost far less than two powers per pixel, and look the same.
  vec3 color = a_color.rgb * a_color.rgb * (1.0 + look.x * (a_surface.z - 0.5));
  color = mix(color, color * vec3(1.22, 1.08, 0.6), look.y * smoothstep(0.5, 0.8, a_surface.w));
  vec3 toEye = u_cameraPos - a_position;
  float eyeDistance = length(toEye);
  vec3 v = toEye / max(eyeDistance, 1e-4);
  float rim = 1.0 - max(dot(n, v), 0.0);
  float fresnel = rim * rim;
  fresnel *= fresnel;
  color = mix(color, u_skyReflection, light.w * (0.15 + 0.85 * fresnel));
  float ao = a_surface.y;
  float sun = max(1.0 - light.x * (1.0 - dot(n, u_toSun)), 0.0);
  // The highlight as (1 - k (1 - cos))^16: the same lobe as a power of the cosine where it
  // shows, in four squarings.
  float spec = max(1.0 - light.y * (1.0 - dot(n, normalize(u_toSun + v))), 0.0);
  spec *= spec;
  spec *= spec;
  spec *= spec;
  spec *= light.z * spec;
  vec3 ambient = (u_ambientLevel + u_ambientSlope * n.y) * ao;
  // Occlusion dims some of the sun too: corners read as corners even in full light.
  vec3 sunLit = u_sunColor * (color * (sun * mix(1.0, ao, 0.7)) + spec * step(0.0, sun));
  // The detail layer is projected along the surface's main axis, which a flat face shares.
  vec3 an = abs(n);
  bool yMain = an.y >= max(an.x, an.z), xMain = !yMain && an.x >= an.z;
  vec2 uv = (yMain ? a_position.xz : (xMain ? a_position.zy : a_position.xy)) * u_detailScale[m].xy;
  v_shadeFog = vec4(color * ambient, 1.0 - exp2(-eyeDistance * u_fogDensity));
  v_sunDetailU = vec4(sunLit, uv.x);
  v_shadowDetailV = vec4((u_shadowMatrix * vec4(a_position + n * u_normalOffset, 1.0)).xyz, uv.y);
  v_layer = u_detailScale[m].z;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Per pixel: the sun's shadow, the material's detail layer, a gentle filmic curve, the
// encoding back from gamma 2 and the fog towards the sky's horizon colour. The exposure is
// already in the light colours. SHADOW_TAPS (0 or 1) is set when the program is built, one
// program per quality, so no pixel runs shadow code it does not use.
const char* const kLitFragmentBody = R"(
in vec4 v_shadeFog;
in vec4 v_sunDetailU;
in vec4 v_shadowDetailV;
flat in float v_layer;
uniform mediump sampler2DArray u_detail;
uniform highp sampler2DShadow u_shadow;
uniform vec3 u_fogColor;
layout(location = 0) out vec4 o_color;

float sunVisibility() {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  // One map holds the static and the moving casters; points beyond it read its cleared
  // edge, and are lit by it.
  return texture(u_shadow, v_shadowDetailV.xyz);
#endif
}

vec3 filmic(vec3 x) {
  // A gentle toe and shoulder: a fitted film curve, half blended towards a plain roll-off.
  vec3 f = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return mix(f, x / (1.0 + x), 0.5);
}

void main() {
  float detail = texture(u_detail, vec3(v_sunDetailU.w, v_shadowDetailV.w, v_layer)).r * 1.9921875;
  vec3 c = (v_shadeFog.rgb + v_sunDetailU.rgb * sunVisibility()) * detail;
  o_color = vec4(mix(sqrt(filmic(c)), u_fogColor, v_shadeFog.w), 1.0);
}
)";

// Depth only, from the sun.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * vec4(a_position, 1.0); }
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// The sky is a grid over the screen at the far plane, drawn after the opaque geometry with
// the depth test on, so only pixels nothing covers are shaded; and all of its colour is
// worked out per vertex, so such a pixel only takes its interpolated colour: a full-screen
// sky costs little more than a clear. The grid's cells are a few dozen pixels, finer than
// anything in the gradient, the glow round the sun or the soft clouds (read from their
// texture per vertex, at the mip level of a cell). The sun's disc is a small quad of its own.
// With CLOUDS defined, a high flat layer of them, lit on the side facing the sun.
const char* const kSkyVertexBody = R"(
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec2 u_cells;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec2 u_cloudOffset;
uniform sampler2D u_clouds;
out vec3 v_color;

vec2 cloudUv(vec3 d) { return d.xz / max(d.y + 0.12, 0.05) * 0.045 + u_cloudOffset; }

void main() {
  int columns = int(u_cells.x) + 1;
  vec2 p = vec2(float(gl_VertexID % columns), float(gl_VertexID / columns)) / u_cells * 2.0 - 1.0;
  vec3 ray = u_forward + p.x * u_right + p.y * u_up;
  vec3 d = normalize(ray);
  float up = max(d.y, 0.0);
  vec3 c = d.y > 0.0 ? mix(u_horizon, u_zenith, 0.85 * sqrt(up) + 0.15 * up)
                     : mix(u_horizon, u_ground, min(1.0, -d.y * 5.0));
  float sun = max(dot(d, u_sunDir), 0.0);
  float sun2 = sun * sun, sun4 = sun2 * sun2, sun8 = sun4 * sun4;
  c += u_sunColor * (sun8 * sun8 * sun8 * 0.18 + sun4 * 0.06);
#ifdef CLOUDS
  // The mip level whose texels match a cell across, from the next vertex's place on the layer.
  vec2 uv = cloudUv(d);
  vec2 step = cloudUv(normalize(ray + u_right * (2.0 / u_cells.x))) - uv;
  float lod = log2(max(length(step) * float(textureSize(u_clouds, 0).x), 1.0));
  float shape = textureLod(u_clouds, uv, lod).r;
  // Below the layer's horizon the cover is zero.
  float cover = smoothstep(0.45, 0.75, shape) * smoothstep(0.01, 0.2, d.y);
  vec3 cloud = mix(vec3(0.74, 0.78, 0.86), vec3(1.0, 0.98, 0.94), 0.55 + 0.45 * sun);
  cloud = mix(cloud, vec3(0.8, 0.82, 0.86), smoothstep(0.7, 0.95, shape) * 0.35);
  c = mix(c, cloud, cover * 0.9);
#endif
  v_color = c;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

// The sun's disc: a quad a little larger than the disc round the direction it shines from,
// at the far plane, blended over the sky where the disc covers it.
const char* const kSunVertex = R"(
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_sunDir;
uniform vec3 u_sideA;
uniform vec3 u_sideB;
out vec3 v_dir;
const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0),
                                 vec2(-1.0, 1.0));
void main() {
  vec2 corner = kCorners[gl_VertexID];
  vec3 d = u_sunDir + corner.x * u_sideA + corner.y * u_sideB;
  v_dir = d;
  // Projected as the sky grid is laid out: along the view's axes, scaled to its half extents.
  float w = dot(d, u_forward);
  gl_Position = vec4(dot(d, u_right) / dot(u_right, u_right), dot(d, u_up) / dot(u_up, u_up), w, w);
}
)";

const char* const kSunFragment = R"(
in vec3 v_dir;
uniform vec3 u_sunDir;
layout(location = 0) out vec4 o_color;
void main() {
  float sun = dot(normalize(v_dir), u_sunDir);
  o_color = vec4(1.0, 0.98, 0.9, smoothstep(0.99985, 0.99993, sun));
}
)";

// A soft dark disc on the ground under a character.
const char* const kBlobVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_local;
uniform mat4 u_viewProj;
out vec2 v_local;
void main() {
  v_local = a_local;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kBlobFragment = R"(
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
const char* const kSignVertex = R"(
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

const char* const kSignFragment = R"(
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
const char* const kGlowVertex = R"(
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

const char* const kGlowFragment = R"(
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
const char* const kUpscaleVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(texture(u_scene, v_uv).rgb, 1.0); }
)";

// Edge smoothing of the finished 3D view at high quality, in two whole-texel reads (a
// full-screen pass on a software rasteriser pays for every read at every pixel, and a
// filtered read costs four whole ones): where the pixel differs sharply from its diagonal
// neighbour up and to the right, it takes up to half of that neighbour's colour. The
// diagonal crosses edges of every direction but its own, so each step of a stair gets a
// blended pixel beside it: a ramp one pixel wide. No branches: a software rasteriser runs
// both sides of one anyway.
const char* const kFxaaFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
layout(location = 0) out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 m = texelFetch(u_scene, p, 0).rgb;
  vec3 d = texelFetch(u_scene, min(p + ivec2(1, 1), textureSize(u_scene, 0) - 1), 0).rgb;
  const vec3 toLuma = vec3(0.299, 0.587, 0.114);
  float lm = dot(m, toLuma);
  // Soft threshold: faint texture detail stays sharp, real edges blend up to halfway.
  float w = clamp((abs(dot(d, toLuma) - lm) - max(0.04, lm * 0.125)) * 4.0, 0.0, 0.5);
  o_color = vec4(mix(m, d, w), 1.0);
}
)";

}  // namespace eng::render::shaders
