#pragma once
// Pictures the menus draw, generated in code: a backdrop, switch looks and the
// icons of other games. Small on purpose; the interface scales them.
#include <cstdint>

#include "engine/core/Texture.h"
#include "engine/core/Visual.h"

namespace menus {

/// A vertical blend from `top` to `bottom`, `height` pixels tall and 4 wide.
eng::TexturePtr makeVerticalGradient(eng::Color top, eng::Color bottom, int height = 128);
/// An icon of another game: a tile of `base` crossed by diagonal stripes of `stripe`, `size` square.
eng::TexturePtr makeGameIcon(eng::Color base, eng::Color stripe, int size = 64);
/// The look of a switch: a pill-shaped track with its knob at the right and green when `on`,
/// at the left and grey when not.
eng::TexturePtr makeSwitchLook(bool on, int width = 96, int height = 48);

}  // namespace menus
