#pragma once
// The opening of a chase: before the player gets control, the camera looks at
// the guard who is about to give chase, then swings round behind the player.
// Guard and player hold still meanwhile, so the guard keeps its head start and
// the play time starts with control; a tap, a click or a push of the stick
// skips the look.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"


namespace game::hud {

class ChaseOpening : public eng::Component {
 public:
  /// The look lasts this long, real seconds: held on the guard, then the swing to the player.
  static constexpr float kLookSeconds = 2.0f, kHoldSeconds = 0.7f;

  /// The player character the camera swings round to.
  eng::Ref<eng::Object> player;
  /// Said in the letterbox while the camera looks.
  std::string caption = "The guard is after you. Run for the gate!";

  /// The look is on.
  bool looking() const { return looking_; }
  /// Ends the look at once (a tap, a click or the stick).
  void skip();

  void start() override;
  void update() override;
  void onDisable() override;
  // The interface asks for the running look every frame.
  const void* registryTag() const override { return &eng::RegistryTag<ChaseOpening>::tag; }

 private:
  void finish();

  bool looking_ = false;
  float elapsed_ = 0;
  float guardSpeed_ = 0;
  eng::Ref<eng::Object> camera_;
};

/// Sets a chasing `guard` up for the player: the opening look at it.
void stageChase(eng::Object& guard, eng::Object& player);

/// The opening under way in the loaded scene, if any.
ChaseOpening* runningChaseOpening(eng::Engine& e);

}  // namespace game::hud
