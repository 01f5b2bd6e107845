#pragma once
// GLSL sources. Desktop GLSL 330 core restricted to what GLSL ES 3.00 also has, so a
// GLES 3.0 port only swaps the version line (kShaderHeader).
namespace eng::render::shaders {

/// Attribute locations of the lit program and the merged mesh buffers.
/// a_surface carries the material id, the baked ambient occlusion and the broad noise.
enum Attribute { kPosition = 0, kNormal = 1, kColor = 2, kSurface = 3 };

extern const char* const kLitVertex;
/// The version line every shader starts with.
extern const char* const kShaderHeader;
/// Without the version line: kShaderHeader and "#define SHADOW_TAPS n" go first.
extern const char* const kLitFragmentBody;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Without the version line: kShaderHeader and, for clouds, "#define CLOUDS 1" go first.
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
