/*
 * Builds the renderer's matrices from engine poses; the world and view matrices share one
 * quaternion conversion, so objects and camera agree on axes.
 */
#include "engine/render/RenderMath.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"

namespace eng::render {

glm::mat4 rotationMatrix(Quat q) {
  Vec3 x = q * Vec3::right(), y = q * Vec3::up(), z = q * Vec3::forward();
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x.x, x.y, x.z, 0);
  m[1] = glm::vec4(y.x, y.y, y.z, 0);
  m[2] = glm::vec4(z.x, z.y, z.z, 0);
  return m;
}

glm::mat4 worldMatrix(const Object& obj) {
  glm::mat4 m = rotationMatrix(obj.rotation());
  Vec3 s = obj.lossyScale();
  // Scaling the columns stretches the object along its own axes, before rotation.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  Vec3 p = obj.position();
  m[3] = glm::vec4(p.x, p.y, p.z, 1);
  return m;
}

glm::mat4 viewMatrix(Vec3 cameraPosition, Quat cameraRotation) {
  // The transpose is the inverse only while the quaternion has unit length.
  glm::mat4 inverseRotation = glm::transpose(rotationMatrix(cameraRotation));
  glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
  // A point 5 units straight ahead of the camera ends at z = -5.
  return flipZ * inverseRotation * glm::translate(glm::mat4(1.0f), -toGlm(cameraPosition));
}

glm::mat4 projectionMatrix(float fovYDegrees, float aspect, float nearClip, float farClip) {
  return glm::perspective(glm::radians(fovYDegrees), aspect, nearClip, farClip);
}

}  // namespace eng::render
