#pragma once
// GLSL sources. Desktop GLSL 330 core restricted to what GLSL ES 3.00 also has; none has a
// version line, which GlProgram puts first for the context at hand (glslHeader).
namespace eng::render::shaders {

/// Attribute locations of the lit program and the merged mesh buffers.
/// a_surface carries the material id, the baked ambient occlusion and the broad noise.
enum Attribute { kPosition = 0, kNormal = 1, kColor = 2, kSurface = 3 };

extern const char* const kLitVertex;
/// "#define SHADOW_TAPS n" goes first.
extern const char* const kLitFragmentBody;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// For clouds, "#define CLOUDS 1" goes first.
extern const char* const kSkyVertexBody;
extern const char* const kSkyFragment;
extern const char* const kSunVertex;
extern const char* const kSunFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kSignVertex;
extern const char* const kSignFragment;
extern const char* const kGlowVertex;
extern const char* const kGlowFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;
extern const char* const kFxaaFragment;

}  // namespace eng::render::shaders
