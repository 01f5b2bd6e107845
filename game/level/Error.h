#pragma once
// Switches a character's scripted moment on: enables the OnAnimation of `Girl`
// when it first runs, if that one was authored disabled.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class Error : public eng::Component {
 public:
  /// A character carrying an OnAnimation. Required.
  eng::Ref<eng::Object> Girl;

  void start() override;
};
