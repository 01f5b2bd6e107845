#pragma once
// The character generator's body: one smooth low-poly mesh of a person from a
// Humanoid's look (head with eyes, brows, mouth and ears, a hair cut, neck,
// torso in the jacket or jumper with collar and tie, arms with cuffs and hands,
// trousers or a skirt, shoes, a cap or a backpack), bound to the 17-bone human
// skeleton. A coarser version of the same person serves at a distance.
#include <cstdint>

#include "engine/anim/SkinnedMesh.h"
#include "engine/core/Visual.h"

namespace eng::anim {

enum class BodyDetail : uint8_t { Near, Far };

/// Proportions of a person of this look (height, build).
HumanProportions proportionsOf(const Humanoid& look);

/// The mesh of `look` at `detail`, bound to makeHumanSkeleton(proportionsOf(look)).
SkinnedMesh buildBodyMesh(const Humanoid& look, BodyDetail detail);

/// A key for everything of the look that changes the mesh: equal looks share one.
uint64_t lookKey(const Humanoid& look);

}  // namespace eng::anim
