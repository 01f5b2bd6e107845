#include "game/level/VEChaseCamera.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace {
// Height of the car's roof, metres: where the camera's view of the car starts.
constexpr float kRoof = 1.6f;
float share(float ratePerSecond, float dt) { return 1 - std::exp(-ratePerSecond * dt); }
eng::Vec3 flatForward(float yaw) { return eng::Quat::euler(0, yaw, 0) * eng::Vec3::forward(); }
}  // namespace

void VEChaseCamera::onEnable() { placed_ = false; }

void VEChaseCamera::lateUpdate() {
  eng::Object* car = target ? target.get() : object().parent();
  if (!car) return;
  const float dt = engine().time().deltaTime;
  const float carYaw = car->eulerAngles().y;
  const bool snap = !placed_ || dt <= 0;
  if (snap) {
    yaw_ = carYaw_ = carYaw;
    ahead_ = 0;
    placed_ = true;
  } else {
    // Look into the turn by how fast the car turns, smoothed so a wobble does not shake the view.
    const float turning = eng::deltaAngle(carYaw_, carYaw) / dt;
    const float wantedAhead = eng::clamp(turning * lookAheadSeconds, -maxLookAhead, maxLookAhead);
    ahead_ += (wantedAhead - ahead_) * share(followRate, dt);
    yaw_ += eng::deltaAngle(yaw_, carYaw) * share(followRate, dt);
  }
  carYaw_ = carYaw;

  const eng::Vec3 base = car->position();
  const eng::Vec3 wanted = base + eng::Vec3(0, height, 0) - flatForward(yaw_) * distance;
  object().setPosition(boom.place(base + eng::Vec3(0, kRoof, 0), wanted, dt, snap));
  object().lookAt(base + eng::Vec3(0, lookHeight, 0) + flatForward(yaw_ + ahead_) * lookDistance);
}
