#pragma once
// Animation state machines: named states with lengths, float parameters,
// triggers and transitions on conditions. Headless-complete; the renderer reads
// the current state to pose procedural characters.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

struct AnimCondition {
  enum class Kind { Greater, Less, Trigger, ExitTime };
  Kind kind = Kind::Trigger;
  /// Parameter or trigger name (unused for ExitTime).
  std::string parameter;
  /// Threshold for Greater/Less; normalised time for ExitTime.
  float threshold = 0;
};

struct AnimTransition {
  std::string from;  ///< "" = any state
  std::string to;
  /// All must hold.
  std::vector<AnimCondition> conditions;
};

struct AnimState {
  std::string name;
  /// Seconds.
  float length = 1;
  bool loop = true;
};

/// A shared definition; the first state is the entry state.
struct AnimatorController {
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
};
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
 public:
  AnimatorControllerPtr controller;
  /// Playback speed factor.
  float speed = 1;

  void setFloat(const std::string& name, float value);
  float getFloat(const std::string& name) const;
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  /// Name of the current state of `layer` (only layer 0 exists), "" without a controller.
  const std::string& currentStateName(int layer = 0) const;
  /// Time in the current state divided by its length (grows past 1 while it stays).
  float currentStateNormalizedTime(int layer = 0) const;
  /// Jumps to a state at once.
  void play(const std::string& state);

  void awake() override;
  void update() override;

 private:
  void enter(size_t state);
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> triggers_;
  size_t current_ = 0;
  float timeInState_ = 0;
};

}  // namespace eng
