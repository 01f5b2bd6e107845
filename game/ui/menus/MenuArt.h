#pragma once
// Pictures the menus draw, generated in code: a backdrop, switch looks and the
// icons of other games. Small on purpose; the interface scales them.
#include <cstdint>
#include <string>

#include "engine/core/Texture.h"
#include "engine/core/Visual.h"

namespace menus {

/// A vertical blend from `top` to `bottom`, `height` pixels tall and 4 wide.
eng::TexturePtr makeVerticalGradient(eng::Color top, eng::Color bottom, int height = 128);
/// An icon of another game: its vehicle ("bus", "tractor", "police", ...) under a sky in `colour`
/// on a rounded square, `size` square; a tile of the colour for a subject there is no drawing of.
eng::TexturePtr makeGameIcon(const std::string& subject, eng::Color colour, int size = 128);
/// The look of a switch: a pill-shaped track with its knob at the right and green when `on`,
/// at the left and grey when not.
eng::TexturePtr makeSwitchLook(bool on, int width = 96, int height = 48);

}  // namespace menus
