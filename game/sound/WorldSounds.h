#pragma once
// The sounds of the world around the player, heard where they happen: footsteps
// of everyone who walks (by what they walk on and how fast), the car's engine and
// doors, and a guard's whistle when the chase is on. They read the scene (where
// things are, how fast they move) and never change it.
//
// GTWorldSounds, one per gameplay scene, gives these components to the people, the
// car and the chasing guard as they appear. Nothing is made in runs nobody hears.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/core/SoundEffects.h"

namespace eng {
class Object;
}
class CarDriveControl;

/// A floor the feet can tell apart: its top's footprint on the ground plane.
struct FloorPatch {
  float minX, maxX, minZ, maxZ, top;
  sfx::Ground ground;
};

/// The ground at (x, z) for a foot at height `footY`: the highest patch under it whose top is no
/// more than a step above the foot; grass where there is none (the lawn is the campus' ground).
sfx::Ground groundAt(const std::vector<FloorPatch>& floors, float x, float z, float footY);

class GTFootsteps;

class GTWorldSounds : public eng::Component {
 public:
  /// Real seconds between looks for new walkers and cars (0.5: a newcomer is heard within a stride).
  float scanSeconds = 0.5f;
  /// Metres from the listener within which people's steps are heard (12: the width of a
  /// corridor and a room; further away a step is too soft to tell from the rest).
  float footstepRange = 12;
  /// How many people's steps sound at once, nearest first, the player's among them whenever it
  /// walks (3: enough to hear company; a crowd of steps all at once is only a clicking).
  int footstepVoices = 3;
  static GTWorldSounds* current();
  const std::vector<FloorPatch>& floors();

  void onEnable() override;
  void onDisable() override;
  void update() override;
  /// Chooses whose steps are heard, from where the listener is now.
  void chooseHeardWalkers();

 private:
  void scan();
  std::vector<FloorPatch> floors_;
  std::vector<eng::Ref<GTFootsteps>> walkers_;
  bool floorsRead_ = false;
  double nextScan_ = 0, nextChoice_ = 0;
};

/// Footsteps of a walking person: one each time a foot comes down in its stride, so they keep
/// the time of the walk its body plays (a step about every half second at a walk, a little
/// quicker at a run), and only while the listener is to hear this person.
class GTFootsteps : public eng::Component {
 public:
  /// Loudness at a brisk walk; a run is a little louder, a stroll softer.
  float volume = 0.65f;
  /// Whether the listener hears this person's steps (chosen by GTWorldSounds).
  bool heard = true;
  /// Steps a second of a person `heightMeters` tall moving at `speed` m/s over the ground.
  static float stepsPerSecond(float speed, float heightMeters);
  /// Steps taken since it was made, heard or not.
  int steps() const { return steps_; }
  void awake() override;
  void update() override;

 private:
  eng::Ref<eng::AudioSource> source_;
  eng::Vec3 last_;
  bool hasLast_ = false;
  float speed_ = 0, stride_ = 0, height_ = 1.7f;
  int take_ = 0, steps_ = 0;
};

/// The car's engine: four loops at rising engine speeds crossfaded by road speed, running while
/// the car is driven or rolling; a door sound when the driver gets in or out.
class GTCarEngineSound : public eng::Component {
 public:
  void awake() override;
  void update() override;

 private:
  eng::Ref<CarDriveControl> car_;
  std::vector<eng::Ref<eng::AudioSource>> loops_;
  eng::Ref<eng::AudioSource> door_;
  float level_ = 0;
  bool wasRiding_ = false, seen_ = false;
};

/// A chasing guard blows the whistle the first time it closes in on the player.
class GTGuardWhistle : public eng::Component {
 public:
  /// Metres from the player at which the whistle goes.
  float range = 14;
  void awake() override;
  void update() override;

 private:
  eng::Ref<eng::AudioSource> source_;
  eng::Ref<eng::Object> player_;
  bool blown_ = false;
};
