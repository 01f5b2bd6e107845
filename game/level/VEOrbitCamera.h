#pragma once
// The on-foot camera: sits on the scene's main camera, whose parent it keeps as a
// follow anchor at the character's head with a world yaw fixed at 0. Its own local
// yaw is then its real heading, which is what the movement takes "forward" from.
// It orbits with the look axes ("Joystick Move X/Y": the mouse with its right
// button, a controller's right stick, a drag on the right of a touch screen, Q and E);
// nothing else turns it but a slow drift back behind the character after a while of
// running straight on (unless the player turned drift-back off); it never lets a wall, a parked car, furniture or a tree's crown come
// between itself and the character's head, and fades the people who do.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "game/level/CameraBoom.h"

class VELevelParameters;

class VEOrbitCamera : public eng::Component {
 public:
  /// The character to follow.
  eng::Ref<eng::Object> target;
  /// Height of the head above the character's feet, metres: the point the camera orbits.
  float pivotHeight = 1.6f;
  /// Metres from the head when nothing is in the way.
  float distance = 5.5f;
  /// Pitch the camera rests at and the range the player may look over, degrees (down is +).
  float restPitch = 15;
  float minPitch = -10;
  float maxPitch = 65;
  /// Degrees per second at full look axis.
  float yawSpeed = 180;
  float pitchSpeed = 120;
  /// Share of the gap to the head's position closed per second: the follow's lag.
  float followRate = 8;
  /// Seconds of running straight on, with no sideways or look input, before the camera drifts
  /// back behind the character (and seconds without look input before the pitch settles back).
  float recentreDelay = 2;
  /// Share of the yaw and pitch gap to behind the character closed per second while drifting:
  /// gentle, so the drift reads as the view settling rather than turning.
  float recentreRate = 0.5f;
  /// Keeps walls out from between the head and the camera (set its layers).
  game::CameraBoom boom;
  /// Opacity a person keeps while standing between the camera and the character, and how much
  /// opacity a second they lose or regain on the way.
  float fadedOpacity = 0.25f;
  float fadeRate = 5;

  /// Heading and pitch the camera looks along, degrees.
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  /// Puts the camera straight behind the target at once (level start, hand-back from the car).
  void snapBehind();

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;
  void lateUpdate() override;

 private:
  eng::Vec3 head() const;
  void place(eng::Vec3 head, float dt, bool snap);
  /// Fades the people on the line from the camera to the head, and the character itself when the
  /// camera is all but in its head; brings back the others; `dt` 0 puts everyone back at once.
  void fadePeopleInTheWay(float dt);

  bool placed_ = false;
  eng::Ref<VELevelParameters> levelSeen_;
  float yaw_ = 0;
  float pitch_ = 0;
  float sinceLook_ = 1e9f;
  float runningStraight_ = 0;
  float raised_ = 0;    // squeezed against a wall: the pitch it looks down from over the head, or 0
  float lift_ = 0;      // degrees added to the pitch for that, eased
  eng::Vec3 anchor_;
  eng::Vec3 lastHead_;
  float lastYaw_ = 0;
};
