#pragma once
// Interface elements: images, texts, buttons and the on-screen joystick.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Texture.h"
#include "engine/core/Visual.h"
#include "engine/ui/UiDraw.h"

namespace eng {

/// How an image's rectangle is dressed around its fill.
enum class UiSurface {
  /// The fill alone.
  Flat,
  /// A tactile button: a soft shadow, a darker bottom edge and a face lighter at the top that
  /// sinks onto the edge while pressed.
  Raised,
  /// A panel: the fill over a soft drop shadow.
  Card,
};

/// A picture (or a plain coloured rectangle when it has no sprite).
class UiImage : public Component {
 public:
  TexturePtr sprite;
  /// Shown instead of `sprite` when set.
  TexturePtr overrideSprite;
  Color color;
  /// Receives pointer hits (and so hides what is behind it from clicks).
  bool raycastTarget = true;
  /// Canvas units, so a shape keeps its proportions at every screen size.
  float cornerRadius = 0;
  UiSurface surface = UiSurface::Flat;
  const TexturePtr& shownSprite() const { return overrideSprite ? overrideSprite : sprite; }
};

class UiText : public Component {
 public:
  std::string text;
  /// Letter size in canvas units.
  float fontSize = 28;
  Color color = Color::rgb(255, 255, 255);
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
  UiFont font = UiFont::Body;
  /// Ring around the letters, canvas units (0: none): keeps titles readable over busy pictures.
  float outlineWidth = 0;
  Color outlineColor = Color::rgb(20, 28, 56);
  /// A soft copy of the text behind it, offset in canvas units (x right, y down); alpha 0: none.
  Vec2 shadowOffset{0, 3};
  Color shadowColor{0, 0, 0, 0};
};

/// Drawn (and hit) after its later siblings: an overlay that must come first among its
/// parent's children (a card's lock cover) still lies over the rest of the card.
class UiOverlay : public Component {};

/// A clickable control; its click listeners run when a pointer press and release land on it.
class UiButton : public Component {
 public:
  EventList<> onClick;
  /// A non-interactable button ignores clicks and looks disabled.
  bool interactable = true;
  /// Runs the listeners as a click does (when active and interactable); false otherwise.
  bool click();
  /// A pointer went down on it and has not been released yet.
  bool pressed_ = false;
  /// The mouse rests over it (desktop only; touches never hover).
  bool hovered_ = false;
};

class RectTransform;

/// A thumb stick on screen: dragging inside its area sets two input axes. Its knob shows
/// where the axes stand, whichever input moves them (keyboard, controller, bot).
class UiJoystick : public Component {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  /// The knob drawn over the base; moved within the base each frame.
  Ref<RectTransform> knob;
  /// Drag distance for a full deflection, as a fraction of the joystick's half size.
  float range = 1;
  /// Current deflection, -1..1 each.
  Vec2 value() const { return value_; }
  void setValue(Vec2 v);
  void onDisable() override;
  void lateUpdate() override;
  Vec2 value_;
  bool dragging_ = false;
};

}  // namespace eng
