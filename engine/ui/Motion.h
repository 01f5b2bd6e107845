#pragma once
// Interface motion that runs on real time, so it plays while the game is paused:
// panels easing in and out, a loading indicator, and swipes over an area.
// None of it changes layout or hit tests: a panel takes taps from its first frame,
// and one that is hidden stops taking them at once while its picture fades.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiDraw.h"

namespace eng {

class Object;

/// Eases its object (and everything under it) in when it is shown and out when it is hidden:
/// a fade of the whole, and a springy scale of `pop` (the object itself when unset).
class UiTransition : public Component {
 public:
  /// Seconds of real time to come in (typical 0.22; under 0.15 reads as a cut, over 0.3 as sluggish).
  float inSeconds = 0.22f;
  /// Seconds of real time to go out.
  float outSeconds = 0.15f;
  /// Scale the popped part starts from (1: fade only).
  float fromScale = 0.86f;
  /// The part that scales (a dialog's card over its dimmed backdrop); unset: the object itself.
  Ref<Object> pop;

  void onEnable() override;
  void onDisable() override;

  /// Opacity and scale of the popped part `secondsIn` seconds after showing (both reach 1).
  static float fadeAt(float secondsIn, float duration);
  static float scaleAt(float secondsIn, float duration, float fromScale);

  /// Real time of the last showing, seconds; the interface's picture of it, kept for the fade out.
  double shownAt_ = -1;
  UiDrawList lastPicture_;
  float popCenterX_ = 0, popCenterY_ = 0;
};

/// A ring of dots chasing each other round, drawn in its rectangle: "something is loading".
class UiSpinner : public Component {
 public:
  int dots = 8;
  /// Turns per second.
  float speed = 0.9f;
  Color color = Color::rgb(255, 255, 255);
};

/// Reports horizontal swipes that start on its object or a child (buttons under it included:
/// a swipe never clicks them).
class UiSwipe : public Component {
 public:
  /// +1 when the finger moved to the left (show what lies to the right), -1 to the right.
  EventList<int> onSwipe;
};

}  // namespace eng
