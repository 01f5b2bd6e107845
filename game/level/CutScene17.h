#pragma once
// A fixed four-shot cut-scene: shot 1 at once, shot 2 after 1.5 s, shot 3 one
// second later, shot 4 two seconds after that (4.5 s in), which stays on. Each
// shot is its content object and its camera. Plays once per object lifetime.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

class CutScene17 : public eng::Component {
 public:
  eng::Ref<eng::Object> cutScene_1, cutScene_2, cutScene_3, cutScene_4;
  eng::Ref<eng::Object> camera_1, camera_2, camera_3, camera_4;

  void start() override;

 private:
  eng::Task PlayShots();
};
