#pragma once
// Lowers or restores the music volume, for authoring-time bindings (for
// example a dialog that wants the music quieter while it is up).
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BgMusic : public eng::Component {
 public:
  /// Music volume while lowered, 0..1.
  static constexpr float kLowVolume = 0.1f;
  /// Music volume while restored, 0..1.
  static constexpr float kHighVolume = 1.0f;

  /// Sets the sound manager's music volume to kLowVolume; nothing when there is no manager.
  void lowBgMusic();
  /// Sets the sound manager's music volume to kHighVolume; nothing when there is no manager.
  void highBgMusic();

 private:
  void setMusicVolume(float volume);

  /// The music source last adjusted.
  eng::Ref<eng::AudioSource> bgMusic;
};
