#pragma once
// A room's shell as a school block has it: walls with a skirting, a painted band and a
// coping on top; windows with frames and sills where the wall faces the yard; doorways with
// frames, a lintel and open doors; brick at the foot of the outside walls.
#include <vector>

#include "game/scenes/campus/CampusFurniture.h"

namespace eng {
class Object;
}

namespace game::campus {

class Kit;
struct RoomDef;

/// Door heads and windows line up at this height, metres.
inline constexpr float kDoorHeight = 2.1f;
/// Wall thickness, metres: thick enough that the character's sweep never tunnels.
inline constexpr float kWallThickness = 0.3f;

/// Builds the floor, walls, doorways and windows of `r` under `room`. `rooms` tells which wall
/// faces the yard (windows, brick) and which faces another room; `furniture` (world
/// coordinates) keeps windows off walls that shelves or boards stand against.
void buildRoomShell(Kit& kit, eng::Object& room, const RoomDef& r, const std::vector<RoomDef>& rooms,
                    const std::vector<PieceDef>& furniture);

}  // namespace game::campus
