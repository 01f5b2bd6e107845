#pragma once
// GLSL sources. Desktop GLSL 330 core restricted to what GLSL ES 3.00 also has, so a
// GLES 3.0 port only swaps the version line (kShaderHeader).
namespace eng::render::shaders {

/// Attribute locations of the lit program and the merged mesh buffers.
enum Attribute { kPosition = 0, kNormal = 1, kColor = 2 };

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kSignVertex;
extern const char* const kSignFragment;
extern const char* const kGlowFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

}  // namespace eng::render::shaders
