#pragma once
// Codes of the main menu's buttons, carried in decimal text as each button's tag.
#include <cstdint>

enum class MenusBtnsTag : int32_t {
  MAINMENU = 0,
  SETTINGS = 1,
  EXIT = 2,
  LEVELSELECTION = 3,
  SHOP = 4,
  MOREGAMES = 5,
  RATEUS = 6,
};
