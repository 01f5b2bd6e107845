#include "engine/render/Shaders.h"

namespace eng::render::shaders {

#define SM_SHADER_HEADER "#version 330 core\nprecision highp float;\n"

// Everything lit arrives merged in world space, so the vertex stage only projects.
const char* const kLitVertex = SM_SHADER_HEADER R"(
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

// Hemisphere ambient (sky above, bounce below) plus one wrapped Lambert light, and
// distance fog towards the horizon colour on high quality.
const char* const kLitFragment = SM_SHADER_HEADER R"(
in vec3 v_normal;
in vec4 v_color;
in vec3 v_world;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  float ndl = dot(n, -u_lightDir);
  float diffuse = clamp(ndl * 0.85 + 0.15, 0.0, 1.0);
  vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
  vec3 c = v_color.rgb * (ambient + u_lightColor * diffuse);
  if (u_fogDensity > 0.0) {
    float f = 1.0 - exp(-length(v_world - u_cameraPos) * u_fogDensity);
    c = mix(c, u_fogColor, f);
  }
  o_color = vec4(c, 1.0);
}
)";

// One triangle covering the screen; the view ray is interpolated from the corners.
const char* const kSkyVertex = SM_SHADER_HEADER R"(
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
out vec3 v_dir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_dir = u_forward + p.x * u_right + p.y * u_up;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = SM_SHADER_HEADER R"(
in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 d = normalize(v_dir);
  vec3 c = d.y > 0.0 ? mix(u_horizon, u_zenith, pow(d.y, 0.55)) : mix(u_horizon, u_ground, min(1.0, -d.y * 5.0));
  float sun = max(dot(d, u_sunDir), 0.0);
  c += u_sunColor * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.12);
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
  if (u_fogDensity > 0.0) c = mix(c, u_fogColor, 1.0 - exp(-length(v_world - u_cameraPos) * u_fogDensity));
  o_color = vec4(c, 1.0);
}
)";

// The reduced-resolution 3D view stretched over the frame. A textured triangle rather
// than a framebuffer blit: Mesa's software rasteriser waits for the whole scene to finish
// before a blit, but queues a draw that samples it.
// Unlit see-through meshes (beacons, glows), drawn with the lit vertex stage: their own
// colour, fading where the surface turns edge-on to the eye and on flat tops, so a column
// reads as soft light rather than as a glass tube.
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

#undef SM_SHADER_HEADER

}  // namespace eng::render::shaders
