#pragma once
// The pause dialog. Button codes: 0 retry, 1 home, any other resume.
#include "game/ui/gameplay/GTButtonDialog.h"

class GTPause : public GTButtonDialog<GTPause> {};
