#pragma once
// Pictures the mission display draws, generated in code: the stars of a level's
// result and the arrow badge that points at a goal off the screen.
#include "engine/core/Texture.h"
#include "engine/core/Visual.h"

namespace game::hud {

/// The goal colour: the beacon, the arrow and the edge marker, and nothing else in the world.
inline constexpr eng::Color kGoalGold = eng::Color::rgb(255, 196, 0);
/// Danger: the chasing guard closing in.
inline constexpr eng::Color kDangerRed = eng::Color::rgb(232, 52, 44);

/// A five-pointed star, `size` pixels square: gold with a dark rim when `earned`, else a dim slot.
eng::TexturePtr makeStarTexture(bool earned, int size = 128);
/// A round gold badge with a dark arrow pointing `angleDegrees` (0 right, 90 up), `size` square.
eng::TexturePtr makeArrowBadgeTexture(float angleDegrees, int size = 96);
/// Redraws `texture` (made by makeArrowBadgeTexture) for a new angle.
void redrawArrowBadge(eng::Texture& texture, float angleDegrees);

}  // namespace game::hud
