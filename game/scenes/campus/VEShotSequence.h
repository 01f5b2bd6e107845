#pragma once
// A short cut-scene: shot i (its content and its camera) is on for
// `shotSeconds[i]` scaled seconds, then the next one; the last shot stays on.
// Plays once per object lifetime, from the first run of its object.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class VEShotSequence : public eng::Component {
 public:
  /// Content of each shot; may be empty for a shot that is only a camera.
  std::vector<eng::Ref<eng::Object>> shots;
  /// Camera of each shot, same length as `shots`.
  std::vector<eng::Ref<eng::Object>> cameras;
  /// Seconds each shot but the last is shown.
  std::vector<float> shotSeconds;
  /// Level objects switched off as the scene starts: the destination marker, its job done,
  /// would otherwise fill a close shot camera's view.
  std::vector<eng::Ref<eng::Object>> clearOnStart;

  void start() override;

 private:
  eng::Task Play();
  void show(size_t shot);
};
