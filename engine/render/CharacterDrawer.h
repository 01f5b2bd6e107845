#pragma once
// The skinned meshes of the 3D view: people built by the character generator from
// their Humanoid, posed from their Animator and their motion, and rigged meshes
// such as the car. Skinned on the CPU straight into the frame's moving geometry,
// only for what is drawn, so headless runs never pay for it. Internal to engine/render.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/anim/BodyBuilder.h"
#include "engine/anim/CharacterPoser.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Skeleton.h"
#include "engine/render/MeshBatch.h"

namespace eng {
class Animator;
class Humanoid;
class Object;
class RiggedMesh;
}  // namespace eng

namespace eng::render {

class CharacterDrawer {
 public:
  /// Beyond this distance from the camera, metres, people use their coarse mesh: further
  /// off, at 1280 x 720, the fine one's extra triangles mostly share pixels or face away.
  static constexpr float kDetailDistance = 7;

  /// Appends `humanoid` (on `obj`) posed at game time `time` to the batch; returns its world bounds.
  anim::Bounds appendHumanoid(const Humanoid& humanoid, const Object& obj, const Animator* animator, double time,
                              int64_t frame, Vec3 camera, std::vector<BatchVertex>& vertices,
                              std::vector<uint32_t>& indices);
  /// Appends a rigged mesh in its current pose.
  anim::Bounds appendRigged(const RiggedMesh& rig, const Object& obj, std::vector<BatchVertex>& vertices,
                            std::vector<uint32_t>& indices);
  /// Forgets people not drawn for a while (left the level, destroyed).
  void sweep(int64_t frame);
  /// People whose animation state is kept.
  size_t peopleTracked() const { return people_.size(); }

 private:
  struct Body {
    anim::Skeleton skeleton;
    anim::SkinnedMesh near, far;
  };
  struct Person {
    std::unique_ptr<anim::CharacterPoser> poser;
    uint64_t look = 0;
    Vec3 lastPosition;
    double lastTime = 0;
    int64_t lastFrame = 0;
  };
  const anim::ClipLibrary& clips();
  const Body& body(const Humanoid& humanoid, uint64_t key);
  anim::Bounds append(const anim::SkinnedMesh& mesh, const anim::Skeleton& skeleton, const anim::Pose& pose,
                      const Object& obj, std::vector<BatchVertex>& vertices, std::vector<uint32_t>& indices);

  std::optional<anim::ClipLibrary> clips_;
  std::unordered_map<uint64_t, std::unique_ptr<Body>> bodies_;
  std::unordered_map<const Humanoid*, Person> people_;
  anim::Pose pose_;
  std::vector<anim::RigidTransform> joints_, skin_;
};

}  // namespace eng::render
