#pragma once
// Marks an object as carrying on-screen controls. It has no data and no
// behaviour: scenes keep it so their control objects can be found by type.
#include "engine/core/Component.h"

class CommonOnScreenControl : public eng::Component {};
