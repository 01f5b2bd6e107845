#pragma once
// On a cut-scene's root: while time stands still (the level-complete or rate-us
// dialog, or the pause panel, is up) the scene's captions are switched off, so a
// world-space caption never shows over or beside a dialog; they come back when
// time runs again. The shots keep their own say over which caption is active.
#include "engine/core/Component.h"

class VECaptionHold : public eng::Component {
 public:
  void lateUpdate() override;

 private:
  bool held_ = false;
};
