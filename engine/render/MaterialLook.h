#pragma once
// How each material looks, as the lit program needs it: the light it takes (wrap round
// the shade, highlight, sky reflection) and the broad colour patches, worked out per
// vertex; and one tiling detail layer per material (joints, per-cell shade, fine grain and
// the relief's shading, baked from the readable table below into one texture array at start),
// read once per pixel. Internal to engine/render.
#include <cstdint>
#include <vector>

#include "engine/core/Visual.h"
#include "engine/render/GlProgram.h"

namespace eng::render {

/// Layers in the detail texture (one per material), and the size of each, texels.
inline constexpr int kMaterialCount = int(Material::Cloth) + 1;
inline constexpr int kDetailSize = 256;

/// Repeats per metre of `material`'s broad colour patches (the noise painted on vertices).
float broadScale(uint8_t material);

/// kMaterialCount layers of kDetailSize x kDetailSize single-byte texels: the factor on the
/// surface colour, 128 for none. Made from the tiling noise texels (kNoiseSize RGBA8).
std::vector<uint8_t> makeDetailLayers(const std::vector<uint8_t>& noiseTexels);

/// Sets the lit program's per-material uniforms (u_broadLook, u_lightLook, u_detailScale).
void loadMaterialLook(const GlProgram& program);

}  // namespace eng::render
