#pragma once
// One screen's placement of the promotion icon, as authored with the controller.
#include <cstdint>

#include "engine/core/Math.h"
#include "game/services/crosspromo/AnchorPresets.h"

enum class ScreeName : int32_t { MainMenu = 0, Loading = 1, GamePlay = 2, ItemSelection = 3 };

enum class StatusOfCrossButtonShow : int32_t { NO = 0, YES = 1 };

struct CrossPromoModel {
  /// The screen this placement is meant for; a label only, placements are picked by position.
  ScreeName _screenName = ScreeName::MainMenu;
  /// Whether the close button shows on that screen.
  StatusOfCrossButtonShow hideButtonShowstatus = StatusOfCrossButtonShow::NO;
  /// Where the panel is anchored in its parent.
  AnchorPresets anchorPreset = AnchorPresets::TopRight;
  /// Panel position from its anchor, canvas units; z is unused.
  eng::Vec3 iconPosition;
  /// Panel width and height, canvas units.
  eng::Vec2 iconSize{150, 150};
};
