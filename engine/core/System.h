#pragma once
// Engine subsystems (physics, navigation, audio, network, UI, renderer) plug
// into the frame here without the core knowing them.

namespace eng {

class System {
 public:
  virtual ~System() = default;
  /// Start of a frame, before a pending scene load (network polling, input).
  virtual void beginFrame() {}
  /// After a scene load was applied and its objects were created and enabled.
  virtual void sceneLoaded(int /*buildIndex*/) {}
  /// One physics step of `dt` scaled seconds, after the components' physics-step calls.
  virtual void physicsStep(float /*dt*/) {}
  /// After the per-frame calls and before timed sequences resume.
  virtual void afterUpdate() {}
  /// After the after-update calls.
  virtual void render() {}
  /// End of the frame, after destroyed objects were removed.
  virtual void endFrame() {}
  /// The program ends in order (not a crash or a kill), after the components heard of it; the
  /// last chance to hand work on, briefly: the player is waiting for the window to go.
  virtual void applicationQuit() {}
};

}  // namespace eng
