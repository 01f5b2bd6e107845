#include "engine/anim/CharacterPoser.h"

#include <algorithm>
#include <cmath>

namespace eng::anim {

namespace {
/// Layers kept at most: a fourth change within one fade drops the faintest.
constexpr size_t kMaxLayers = 4;
/// Time constant of the ground-speed smoothing, seconds: physics steps and frames do not
/// line up, so the raw speed flickers from frame to frame.
constexpr float kSpeedSmoothing = 0.12f;
/// A foot within this height of the ground, per metre of the person's height, stands on it.
constexpr float kFootContact = 0.012f;
/// How far, per metre of height, a held foot may lag the clip's before it lets go.
constexpr float kFootLockReach = 0.2f;

float smoothstep(float t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

bool isLocomotion(const Clip* c, const Clip* idle, const Clip* walk, const Clip* run) {
  return c && (c == idle || c == walk || c == run);
}
}  // namespace

CharacterPoser::CharacterPoser(const ClipLibrary& clips, float heightMeters, unsigned seed)
    : clips_(clips),
      idle_(clips.find("idle")),
      walk_(clips.find("walk")),
      run_(clips.find("run")),
      height_(std::max(0.3f, heightMeters)) {
  // Each person breathes and shifts weight on a clock of their own, so a crowd is not in step.
  idleOffset_ = float(seed % 1009u) / 1009.0f * 10;
  idleRate_ = 0.92f + 0.16f * float((seed / 1009u) % 101u) / 100.0f;
}

float CharacterPoser::runShare(float v) { return smoothstep((v - kRunFrom) / (kRunFull - kRunFrom)); }

float CharacterPoser::cyclesPerSecond(float v) const {
  const float walkFoot = walk_ ? clips_.footSpeed(*walk_) : 1;
  const float runFoot = run_ ? clips_.footSpeed(*run_) : walkFoot;
  const float perCycle = lerp(walkFoot, runFoot, runShare(v)) * height_;
  return perCycle > 1e-4f ? v / perCycle : 0;
}

void CharacterPoser::push(const Clip* clip, float normalizedTime) {
  float fade = kFadeSeconds;
  Layer l;
  l.clip = isLocomotion(clip, idle_, walk_, run_) ? nullptr : clip;
  if (l.clip) {
    l.time = l.clip->loop ? 0 : normalizedTime * l.clip->length;
    if (l.clip->length < 1) fade = std::min(fade, l.clip->length * 0.15f);
  }
  // Back to a layer still fading out: take it up where it is rather than start it over.
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].clip == l.clip && (l.clip == nullptr || l.clip->loop)) {
      l = layers_[i];
      layers_.erase(layers_.begin() + long(i));
      break;
    }
  l.fadeRate = layers_.empty() ? 1e9f : 1 / std::max(1e-3f, fade);
  if (layers_.empty()) l.weight = 1;
  if (layers_.size() >= kMaxLayers) {
    auto faintest = std::min_element(layers_.begin(), layers_.end(),
                                     [](const Layer& a, const Layer& b) { return a.weight < b.weight; });
    layers_.erase(faintest);
  }
  layers_.push_back(l);
}

void CharacterPoser::update(const PoseDrive& d) {
  const float dt = std::max(0.0f, d.deltaTime);
  const float k = dt > 0 ? 1 - std::exp(-dt / kSpeedSmoothing) : 0;
  speed_ = started_ ? lerp(speed_, std::max(0.0f, d.groundSpeed), k) : std::max(0.0f, d.groundSpeed);
  idleTime_ += dt * idleRate_;
  lastDelta_ = dt;

  const Clip* wanted = d.state.empty() ? idle_ : clips_.clipForState(d.state);
  if (!started_ || d.state != state_) {
    // A state without a clip of its own ("Done" after an action) holds what played before.
    if (!started_ || wanted) push(wanted, d.stateNormalizedTime);
    state_ = std::string(d.state);
    started_ = true;
  }

  Layer& top = layers_.back();
  if (!top.clip) {
    top.time += dt * cyclesPerSecond(speed_);
  } else if (top.clip->loop) {
    top.time += dt;
  } else if (d.state == state_ && clips_.clipForState(d.state) == top.clip) {
    // An action follows its state's clock: the moment a state's listeners wait for is the
    // moment the clip shows.
    top.time = clamp(d.stateNormalizedTime, 0, 1) * top.clip->length;
  }
  for (size_t i = 0; i + 1 < layers_.size(); ++i) {
    Layer& l = layers_[i];
    if (!l.clip) l.time += dt * cyclesPerSecond(speed_);
    else if (l.clip->loop) l.time += dt;
  }

  // The newest layer gains weight; the others give it up in proportion to what they hold.
  top.weight = std::min(1.0f, top.weight + dt * top.fadeRate);
  float others = 0;
  for (size_t i = 0; i + 1 < layers_.size(); ++i) others += layers_[i].weight;
  const float share = others > 0 ? (1 - top.weight) / others : 0;
  for (size_t i = 0; i + 1 < layers_.size(); ++i) layers_[i].weight *= share;
  layers_.erase(std::remove_if(layers_.begin(), layers_.end() - 1, [](const Layer& l) { return l.weight < 1e-3f; }),
                layers_.end() - 1);
  if (layers_.size() == 1) layers_[0].weight = 1;
}

void CharacterPoser::sampleLayer(const Layer& layer, const Skeleton& skeleton, Pose& out) const {
  out.reset(skeleton.size());
  if (layer.clip) {
    sampleClip(*layer.clip, layer.time, height_, out);
    return;
  }
  const float idle = 1 - smoothstep(speed_ / kStandBelow);
  if (idle_ && idle > 0) sampleClip(*idle_, idleOffset_ + idleTime_, height_, out);
  if (idle >= 1 || !walk_) return;
  Pose moving;
  moving.reset(skeleton.size());
  sampleClip(*walk_, layer.time * walk_->length, height_, moving);
  const float run = runShare(speed_);
  if (run_ && run > 0) {
    Pose running;
    running.reset(skeleton.size());
    sampleClip(*run_, layer.time * run_->length, height_, running);
    blendPose(moving, running, run);
  }
  if (idle_ && idle > 0) blendPose(out, moving, 1 - idle);
  else out = moving;
  // The lower foot stands on the ground, whatever the blend did to the hips' height; a
  // run keeps the hop of its own.
  std::vector<RigidTransform> joints;
  jointTransforms(skeleton, out, joints);
  const float lowest = std::min(joints[kFootL].position.y, joints[kFootR].position.y);
  out.rootOffset.y += (skeleton.restJoints[kFootL].y - lowest) * (1 - run);
}

void CharacterPoser::evaluate(const Skeleton& skeleton, Pose& out) {
  out.reset(skeleton.size());
  float total = 0;
  Pose layerPose;
  for (const Layer& l : layers_) {
    if (l.weight <= 0) continue;
    sampleLayer(l, skeleton, layerPose);
    total += l.weight;
    if (total <= l.weight) out = layerPose;
    else blendPose(out, layerPose, l.weight / total);
  }
  lockFeet(skeleton, out);
}

void CharacterPoser::lockFeet(const Skeleton& skeleton, Pose& pose) {
  float locomotion = 0;
  for (const Layer& l : layers_)
    if (!l.clip) locomotion += l.weight;
  if (locomotion < 0.5f || speed_ < kStandBelow * 0.5f || skeleton.size() < kHumanBoneCount) {
    feet_[0].locked = feet_[1].locked = false;
    return;
  }
  std::vector<RigidTransform> joints;
  jointTransforms(skeleton, pose, joints);
  const float ground = skeleton.restJoints[kFootL].y;
  const uint8_t thighs[2] = {kThighL, kThighR}, shins[2] = {kShinL, kShinR}, footBones[2] = {kFootL, kFootR};
  for (int f = 0; f < 2; ++f) {
    FootLock& lock = feet_[f];
    const Vec3 animated = joints[footBones[f]].position;
    const bool contact = animated.y < ground + kFootContact * height_;
    if (!contact) {
      lock.locked = false;
      continue;
    }
    if (!lock.locked) {
      lock.locked = true;
      lock.target = {animated.x, ground, animated.z};
    } else {
      // The ground goes by under the body at the body's speed.
      lock.target.z -= speed_ * lastDelta_;
    }
    if (distance(lock.target, animated) > kFootLockReach * height_) {
      lock.target = {animated.x, ground, animated.z};  // the clip has moved on too far: hold its foot instead
    }
    // Two-bone reach in the hips' own side view: thigh and shin turn about X only.
    const RigidTransform& hip = joints[thighs[f]];
    const Quat toHips = joints[kHips].rotation.conjugate();
    const Vec3 t = toHips * (lock.target - hip.position);
    const float l1 = skeleton.bones[shins[f]].offset.length(), l2 = skeleton.bones[footBones[f]].offset.length();
    const float d = clamp(std::sqrt(t.z * t.z + t.y * t.y), 1e-4f, (l1 + l2) * 0.999f);
    const float towards = std::atan2(-t.z, -t.y);
    const float bend = std::acos(clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1, 1));
    const float knee = std::acos(clamp((l1 * l1 + l2 * l2 - d * d) / (2 * l1 * l2), -1, 1));
    const float thigh = (towards - bend) * kRadToDeg, shin = (kPi - knee) * kRadToDeg;
    pose.local[thighs[f]] = Quat::euler(thigh, 0, 0);
    pose.local[shins[f]] = Quat::euler(shin, 0, 0);
    pose.local[footBones[f]] = Quat::euler(-(thigh + shin), 0, 0);  // sole flat on the ground
  }
}

std::vector<CharacterPoser::LayerWeight> CharacterPoser::weights() const {
  std::vector<LayerWeight> w;
  for (const Layer& l : layers_) w.push_back({l.clip, l.weight});
  return w;
}

}  // namespace eng::anim
