#pragma once
// The level complete dialog. Button codes: 0 replay, 1 home, any other next level.
// Its first child is the button row, whose second child is the next button (the
// level runner hides it after the last level).
#include "game/ui/gameplay/GTButtonDialog.h"

class GTLevelComplete : public GTButtonDialog<GTLevelComplete> {};
