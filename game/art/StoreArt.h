#pragma once
// The game's drawn store art: the school of the application icon, and the vehicles of the
// publisher's other games (the sample cross-promotion pictures, the menu's new-games icons). Each is drawn in the unit
// square of the canvas's current frame (y down), so one drawing serves every size.
#include <string>

#include "engine/art/Canvas.h"

namespace game::art {

using namespace eng::art;

enum class Ground { Lawn, Road, Field };

/// The sky and the ground under a subject: a gradient from a light tint of `tint` at the top, a
/// sun and clouds, and the ground from y = `horizon` down.
void drawBackdrop(Canvas& c, Rgba sky, Ground ground, float horizon);

/// A subject by name ("school", "bus", "ambulance", "tractor", "police"); false for an unknown name.
bool drawSubject(Canvas& c, const std::string& name, Rgba colour);
bool hasSubject(const std::string& name);
/// The ground a subject stands on.
Ground groundOf(const std::string& name);

/// The application icon: the school under a sunny sky on a rounded square.
void drawSchoolIcon(Canvas& c);
/// A game's store icon filling the (square) canvas: its subject on its ground under a sky in
/// `colour`, on a rounded square; false (and nothing drawn) for an unknown subject.
bool drawStoreIcon(Canvas& c, const std::string& subject, Rgba colour);

}  // namespace game::art
