#pragma once
// How long the player stays fully hidden from the on-foot camera while turning beside walls,
// trees and parked cars: on every level, at the start and beside the wall, the tree and the
// parked car nearest to it, the player turns the view round, runs a square and runs a circle.
// Fully hidden: sight from the camera to the feet, knees, chest and head all blocked, by a solid,
// a tree's crown or a person not faded out; or the camera inside the character's head.
#include "game/scenes/campus/CampusData.h"

namespace bench {

/// Prints one row a level and the totals; true when no level held the player fully hidden for
/// more than 0.2 s at a stretch.
bool printHiddenFigures(const game::campus::CampusData& campus);

}  // namespace bench
