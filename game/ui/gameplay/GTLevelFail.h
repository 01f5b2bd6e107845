#pragma once
// The level failed dialog. Button codes: 0 retry, any other home.
#include "game/ui/gameplay/GTButtonDialog.h"

class GTLevelFail : public GTButtonDialog<GTLevelFail> {};
