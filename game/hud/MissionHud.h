#pragma once
// The mission display beside the in-play display: the level's play time (m:ss),
// the metres left to the goal, a danger meter while a guard chases, and a marker
// at the screen's edge pointing at a goal that is off the screen or behind the
// camera. During a cut-scene it gives way to letterbox bars carrying the
// cut-scene's caption, with the joystick put away.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"
#include "game/hud/Guidance.h"

namespace eng {
class Camera;
class Engine;
class RectTransform;
class UiImage;
class UiText;
}  // namespace eng
class GTGamePlayUIManager;

namespace game::hud {

class ChaseOpening;
class GuideArrow;
class MissionTracker;

class MissionHud : public eng::Component {
 public:
  /// The danger meter is empty this far from the guard and full when it is this close, metres.
  static constexpr float kDangerFar = 30, kDangerNear = 2;
  /// Letterbox bar height, canvas units (of 720), and the seconds it takes to slide in (real time).
  static constexpr float kBarHeight = 92, kBarSeconds = 0.25f;

  eng::Ref<MissionTracker> tracker;
  eng::Ref<GTGamePlayUIManager> screens;

  eng::Ref<eng::Object> panel;          ///< clock, distance and danger meter
  eng::Ref<eng::UiText> clockText;
  eng::Ref<eng::UiText> distanceText;
  eng::Ref<eng::Object> dangerMeter;
  eng::Ref<eng::RectTransform> dangerFill;
  eng::Ref<eng::UiImage> dangerFillImage;
  eng::Ref<eng::UiText> dangerText;
  eng::Ref<eng::RectTransform> edgeMarker;
  /// The guide arrow, which the edge marker agrees with.
  eng::Ref<GuideArrow> arrow;
  eng::Ref<eng::UiImage> edgeImage;
  eng::Ref<eng::UiText> edgeText;
  eng::Ref<eng::RectTransform> barTop, barBottom;
  eng::Ref<eng::UiText> caption;
  /// Takes a tap anywhere while the chase's opening look is on.
  eng::Ref<eng::Object> skipButton;

  /// The edge marker shown now, if any (tests).
  const EdgeMarker& edge() const { return edge_; }
  /// Whether a cut-scene holds the screen (letterbox up).
  bool letterboxed() const { return letterbox_ > 0; }

  void lateUpdate() override;

 private:
  void updatePanel(MissionTracker& t);
  void updateEdgeMarker(MissionTracker& t, bool show);
  void updateLetterbox(bool cutScene, ChaseOpening* opening);

  EdgeMarker edge_;
  float drawnAngle_ = 1000;
  float letterbox_ = 0;
  bool hidJoystick_ = false;
  eng::TexturePtr badge_;
};

/// The canvas "MissionHUD" with its display, the tracker, the guidance arrow and the beacon.
/// `screens` is the interface controller whose in-play display this one stands beside.
MissionHud& buildMissionHud(eng::Engine& e, GTGamePlayUIManager& screens);

/// The camera whose view is on the screen: the highest depth, the main camera winning ties.
eng::Camera* shownCamera(eng::Engine& e);

}  // namespace game::hud
