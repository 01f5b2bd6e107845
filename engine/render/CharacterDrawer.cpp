/*
 * Turns people and rigged meshes into triangles appended to the caller's vertex and index lists. A
 * person takes a body shared by look, then a pose from their own poser, which is fed the
 * animator's state and a speed measured between draws; a rigged mesh brings its own pose. Both end
 * in the same CPU skinning step. The pose and joint buffers are members overwritten by each call,
 * so calls on one drawer must not overlap.
 */
#include "engine/render/CharacterDrawer.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/RiggedMesh.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Visual.h"

namespace eng::render {

namespace {
/// Frames a person may go undrawn before their animation state is forgotten.
constexpr int64_t kForgetAfterFrames = 300;
/// A jump further than this between two drawn frames, metres, is a teleport (the level
/// placed the character), not a run.
constexpr float kTeleportDistance = 3;
}  // namespace

const anim::ClipLibrary& CharacterDrawer::clips() {
  // Loaded on first use and then kept, so a failed file is reported once and not retried for each
  // person.
  if (!clips_) {
    std::vector<std::string> warnings;
    std::string error;
    const std::string path = assetPath("anim/clips.json");
    clips_ = anim::ClipLibrary::load(path, warnings, error);
    Engine* e = Engine::active();
    for (const std::string& w : warnings)
      if (e) e->log().warning(w);
    if (!clips_) {
      // People still stand, at rest, rather than the view going without them.
      if (e) e->log().warning(error + "; people are drawn without animation");
      clips_ = anim::ClipLibrary::parse("{}", warnings, error);
    }
  }
  return *clips_;
}

const CharacterDrawer::Body& CharacterDrawer::body(const Humanoid& h, uint64_t key) {
  // People with equal keys share one body. The map holds pointers, so a returned reference stays
  // good when later bodies make the map rehash.
  auto& slot = bodies_[key];
  if (!slot) {
    slot = std::make_unique<Body>();
    slot->skeleton = anim::makeHumanSkeleton(anim::proportionsOf(h));
    slot->near = anim::buildBodyMesh(h, anim::BodyDetail::Near);
    slot->far = anim::buildBodyMesh(h, anim::BodyDetail::Far);
  }
  return *slot;
}

anim::Bounds CharacterDrawer::append(const anim::SkinnedMesh& mesh, const anim::Skeleton& skeleton,
                                     const anim::Pose& pose, const Object& obj, std::vector<BatchVertex>& vertices,
                                     std::vector<uint32_t>& indices) {
  anim::jointTransforms(skeleton, pose, joints_);
  anim::skinTransforms(skeleton, joints_, skin_);
  // Taken before any vertex is added: with 100 vertices already in the batch, the mesh's index 3
  // becomes 103.
  const uint32_t base = uint32_t(vertices.size());
  for (uint32_t i : mesh.indices) indices.push_back(base + i);
  vertices.reserve(vertices.size() + mesh.vertices.size());
  // Each vertex keeps its colour and its material (skin, hair, cloth, metal, glass); moving
  // meshes are open to the sky, as no baked occlusion follows them.
  return anim::skinMesh(mesh, skin_, {obj.rotation(), obj.position()},
                        [&](const anim::SkinnedVertex& v, Vec3 p, Vec3 n) {
                          vertices.push_back({p, n, {v.color[0], v.color[1], v.color[2], v.color[3]}, {uint8_t(v.material), 255, 0, 0}});
                        });
}

anim::Bounds CharacterDrawer::appendHumanoid(const Humanoid& h, const Object& obj, const Animator* animator,
                                             double time, int64_t frame, Vec3 camera,
                                             std::vector<BatchVertex>& vertices, std::vector<uint32_t>& indices) {
  const uint64_t key = anim::lookKey(h);
  const Body& b = body(h, key);
  Person& p = people_[&h];
  const Vec3 at = obj.position();
  // A first sight or a changed look starts a fresh poser. Position and time are set to the
  // present, so this draw sees no elapsed time and a speed of 0.
  if (!p.poser || p.look != key) {
    p.poser = std::make_unique<anim::CharacterPoser>(clips(), h.heightMeters, unsigned(uintptr_t(&h) >> 4));
    p.look = key;
    p.lastPosition = at;
    p.lastTime = time;
  }
  // A clock that stands still or runs back gives 0, which also keeps the speed below from dividing
  // by zero.
  const float dt = float(std::max(0.0, time - p.lastTime));
  Vec3 moved = at - p.lastPosition;
  // Height is dropped so that falling or climbing does not read as running.
  moved.y = 0;
  float speed = dt > 0 ? moved.length() / dt : 0;
  // Moving 0.5 m in 0.1 s gives 5 m/s, but a 4 m jump counts as standing still however long it
  // took.
  if (moved.length() > kTeleportDistance) speed = 0;
  anim::PoseDrive drive;
  if (animator && animator->controller) {
    drive.state = animator->currentStateName();
    drive.stateNormalizedTime = animator->currentStateNormalizedTime();
  }
  drive.groundSpeed = speed;
  drive.deltaTime = dt;
  p.poser->update(drive);
  p.lastPosition = at;
  p.lastTime = time;
  p.lastFrame = frame;
  p.poser->evaluate(b.skeleton, pose_);
  // Both meshes go with the same skeleton, so the pose fits either one.
  const bool far = distance(at, camera) > kDetailDistance;
  return append(far ? b.far : b.near, b.skeleton, pose_, obj, vertices, indices);
}

anim::Bounds CharacterDrawer::appendRigged(const RiggedMesh& rig, const Object& obj, std::vector<BatchVertex>& vertices,
                                           std::vector<uint32_t>& indices) {
  if (!rig.skeleton || !rig.mesh) return {};
  return append(*rig.mesh, *rig.skeleton, rig.pose, obj, vertices, indices);
}

void CharacterDrawer::sweep(int64_t frame) {
  // Someone last drawn at frame 100 is kept through frame 400 and dropped at 401.
  for (auto it = people_.begin(); it != people_.end();)
    it = frame - it->second.lastFrame > kForgetAfterFrames ? people_.erase(it) : std::next(it);
}

}  // namespace eng::render
