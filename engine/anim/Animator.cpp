/*
 * Runs a state machine whose definition comes from a controller that is only read here, so several
 * animators can share one. Each update advances the clock of the current state, then tries the
 * transitions in list order and takes the first whose conditions all hold. Callers steer it
 * through named floats and triggers, which live in the component, or jump with play. Every change
 * of state goes through enter, which restarts the clock.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace eng {

namespace {
// Name queries return a reference, so the empty answer needs an object that outlives the call.
const std::string kNoState;

// A float that was never set counts as 0, so Less with a threshold of 0.1 already holds before the
// first setFloat. Greater and Less are strict, while ExitTime also holds at exactly its threshold.
bool holds(const AnimCondition& c, const std::map<std::string, float, std::less<>>& floats,
           const std::map<std::string, bool, std::less<>>& triggers, float normalizedTime) {
  switch (c.kind) {
    case AnimCondition::Kind::Greater: {
      auto it = floats.find(c.parameter);
      return (it == floats.end() ? 0.0f : it->second) > c.threshold;
    }
    case AnimCondition::Kind::Less: {
      auto it = floats.find(c.parameter);
      return (it == floats.end() ? 0.0f : it->second) < c.threshold;
    }
    case AnimCondition::Kind::Trigger: {
      auto it = triggers.find(c.parameter);
      return it != triggers.end() && it->second;
    }
    case AnimCondition::Kind::ExitTime: return normalizedTime >= c.threshold;
  }
  return false;
}
}  // namespace

void Animator::setFloat(const std::string& name, float value) { floats_[name] = value; }

float Animator::getFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::setTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::resetTrigger(const std::string& name) { triggers_[name] = false; }

const std::string& Animator::currentStateName(int layer) const {
  if (layer != 0 || !controller || current_ >= controller->states.size()) return kNoState;
  return controller->states[current_].name;
}

float Animator::currentStateNormalizedTime(int layer) const {
  if (layer != 0 || !controller || current_ >= controller->states.size()) return 0;
  float length = controller->states[current_].length;
  // A state without length reports 0 instead of dividing by zero.
  return length > 0 ? timeInState_ / length : 0;
}

void Animator::play(const std::string& state) {
  if (!controller) return;
  for (size_t i = 0; i < controller->states.size(); ++i)
    if (controller->states[i].name == state) {
      enter(i);
      return;
    }
  logWarning("Animator on '" + object().path() + "': no state named '" + state + "'");
}

void Animator::awake() { enter(0); }

void Animator::enter(size_t state) {
  current_ = state;
  timeInState_ = 0;
}

void Animator::update() {
  if (!controller || controller->states.empty()) return;
  if (current_ >= controller->states.size()) enter(0);  // the controller was swapped for a smaller one
  timeInState_ += engine().time().deltaTime * speed;
  // Normalised time keeps growing past 1, looped or not: waits such as "until past 0.3" rely on
  // it rising steadily. The renderer wraps it for looped poses.
  const AnimState& state = controller->states[current_];

  float normalized = currentStateNormalizedTime();
  for (const AnimTransition& t : controller->transitions) {
    if (!t.from.empty() && t.from != state.name) continue;
    if (t.from.empty() && t.to == state.name) continue;  // any-state does not re-enter the state it is in
    bool all = true;
    // A transition with no conditions passes at once.
    for (const AnimCondition& c : t.conditions) all = all && holds(c, floats_, triggers_, normalized);
    if (!all) continue;
    // Triggers are used up only by the transition that fires; one whose other conditions fail
    // leaves them set for a later frame.
    for (const AnimCondition& c : t.conditions)
      if (c.kind == AnimCondition::Kind::Trigger) triggers_[c.parameter] = false;
    for (size_t i = 0; i < controller->states.size(); ++i)
      if (controller->states[i].name == t.to) {
        enter(i);
        // At most one transition is taken per update, and state refers to the old state after
        // enter.
        return;
      }
    logWarning("Animator on '" + object().path() + "': transition to unknown state '" + t.to + "'");
    return;
  }
}

}  // namespace eng
