#pragma once
// The interface's icons: simple filled shapes drawn from distance functions, so
// their edges are anti-aliased at any size. White on transparent; an image's
// colour tints them.
#include "engine/core/Texture.h"

namespace eng {

enum class UiIcon {
  Pause, Play, Info, Gear, SoundOn, SoundOff, MusicOn, MusicOff, Lock, Star, ArrowLeft, ArrowRight, Check, Close,
  Home, Retry,
};

/// The icon as a 128 x 128 texture, drawn on first use and shared for the run.
TexturePtr iconTexture(UiIcon icon);

/// Signed distance from (x, y) to the icon's outline in its 128-unit box (negative inside).
float iconDistance(UiIcon icon, float x, float y);

}  // namespace eng
