#pragma once
// Matrices for the renderer, built from the engine's left-handed axes (+X right,
// +Y up, +Z forward). Internal to engine/render: nothing outside includes glm.
#include <glm/glm.hpp>

#include "engine/core/Math.h"

namespace eng {

class Object;
class Camera;

namespace render {

inline glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromGlm(glm::vec3 v) { return {v.x, v.y, v.z}; }

/// Rotation matrix of a unit quaternion, acting on column vectors like Quat * Vec3.
glm::mat4 rotationMatrix(Quat q);
/// Translation * rotation * scale of an object's world pose.
glm::mat4 worldMatrix(const Object& obj);
/// World to GL view space: the camera's inverse pose followed by a Z flip, so the camera's
/// +Z forward becomes GL's -Z and +X stays on the right of the screen.
glm::mat4 viewMatrix(Vec3 cameraPosition, Quat cameraRotation);
/// GL clip-space projection; `fovYDegrees` vertical, `aspect` width / height.
glm::mat4 projectionMatrix(float fovYDegrees, float aspect, float nearClip, float farClip);

}  // namespace render
}  // namespace eng
