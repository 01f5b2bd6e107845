#pragma once
// What a person's body does this frame, from its animation state and how fast it
// really moves over the ground. Idle, walk and run are one locomotion layer that
// blends by ground speed and plays at the rate that keeps the standing foot
// planted; every other state plays its clip. A change of state fades the new clip
// in over the old ones, whose weights shrink so that all of them always add up
// to one. Runs only for people that are drawn.
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/anim/Skeleton.h"

namespace eng::anim {

/// What drives the poser for one frame.
struct PoseDrive {
  /// Current state of the Animator; empty for a person without one.
  std::string_view state;
  /// Time in that state over its length (grows past 1 while it lasts).
  float stateNormalizedTime = 0;
  /// Metres per second over the ground.
  float groundSpeed = 0;
  /// Seconds since the last update (scaled game time: 0 while paused).
  float deltaTime = 0;
};

class CharacterPoser {
 public:
  /// Below this ground speed, m/s, the locomotion layer stands; walk turns into run between
  /// kRunFrom and kRunFull.
  static constexpr float kStandBelow = 0.35f, kRunFrom = 1.9f, kRunFull = 2.9f;
  /// Default cross-fade, seconds (a clip may set its own).
  static constexpr float kFadeSeconds = 0.25f;

  CharacterPoser(const ClipLibrary& clips, float heightMeters, unsigned seed);

  void update(const PoseDrive& drive);
  /// The blended pose for `skeleton` (one rotation per bone). While walking or running, a
  /// foot that touches the ground is held where it touched until it lifts, so no blend of
  /// strides makes it skate.
  void evaluate(const Skeleton& skeleton, Pose& out);

  struct LayerWeight {
    /// The clip, or null for the locomotion layer.
    const Clip* clip;
    float weight;
  };
  std::vector<LayerWeight> weights() const;
  /// Stride cycles per second the locomotion layer plays at `groundSpeed`.
  float cyclesPerSecond(float groundSpeed) const;
  /// Share of the run clip in the locomotion blend at `groundSpeed`.
  static float runShare(float groundSpeed);

 private:
  struct Layer {
    const Clip* clip = nullptr;  // null: locomotion
    float time = 0;              // seconds into the clip, or stride cycles for locomotion
    float weight = 0;
    float fadeRate = 0;          // weight per second while fading in
  };
  void push(const Clip* clip, float normalizedTime);
  void sampleLayer(const Layer& layer, const Skeleton& skeleton, Pose& out) const;

  const ClipLibrary& clips_;
  const Clip* idle_;
  const Clip* walk_;
  const Clip* run_;
  float height_;
  float idleOffset_, idleRate_;
  float speed_ = 0;      // ground speed, smoothed
  float idleTime_ = 0;
  std::string state_;
  bool started_ = false;
  std::vector<Layer> layers_;  // oldest first; the last is the current one
  float lastDelta_ = 0;
  struct FootLock {
    bool locked = false;
    Vec3 target;  // ankle, body space
  } feet_[2];
  void lockFeet(const Skeleton& skeleton, Pose& pose);
};

}  // namespace eng::anim
