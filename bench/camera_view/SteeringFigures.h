#pragma once
// How much the player's view turns when the player did not ask it to: a short sideways tap of the
// stick standing and running, and a stick held 20 degrees off straight for five seconds, on the
// first, fourth and eleventh levels started by hand.
#include "game/scenes/campus/CampusData.h"

namespace bench {

/// Prints the rows; true when every 0.1 s tap turned the view at most 10 degrees and the held
/// stick drifted it under 5 degrees.
bool printSteeringFigures(const game::campus::CampusData& campus);

}  // namespace bench
