#pragma once
// A mesh with bones that is not a person: the renderer skins it in the pose that
// game components write (a car's wheels rolling and steering).
#include <memory>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkinnedMesh.h"
#include "engine/core/Component.h"

namespace eng {

class RiggedMesh : public Component {
 public:
  std::shared_ptr<const anim::Skeleton> skeleton;
  std::shared_ptr<const anim::SkinnedMesh> mesh;
  /// One rotation per bone; left at rest until something turns them.
  anim::Pose pose;
};

}  // namespace eng
