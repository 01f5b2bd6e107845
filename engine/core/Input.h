#pragma once
// Named input axes ("Horizontal", "Vertical", "Joystick Move X", ...). Several
// sources (keyboard, game controller, on-screen joystick, script) feed the same
// axis; the axis reads the source with the largest magnitude.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class InputTape;
struct TapeEvent;

enum class InputSource { Keyboard, Controller, OnScreen, Mouse, Script, Bot, Count };

/// Forward or back key's axis value while a turn key is held with it.
inline constexpr float kKeyboardDiagonal = 0.9f;

/// What the arrow keys held give the "Horizontal" (x) and "Vertical" (y) axes: each full or
/// nothing, the forward push eased to kKeyboardDiagonal on a diagonal.
Vec2 keyboardAxes(bool left, bool right, bool up, bool down);

class Input {
 public:
  /// Value of `axis`: the largest in magnitude of what its sources report, each times its scale;
  /// in [-1, 1] unless a scale is larger than 1. 0 when no source feeds it.
  float getAxis(std::string_view axis) const;
  /// Sets what `source` reports for `axis`; clamped to [-1, 1].
  void setAxis(std::string_view axis, InputSource source, float value);
  /// Multiplies what `source` reports for `axis` when it is read (1 at first): the player's look
  /// sensitivity, and a negative scale for an inverted axis. Kept when the source is cleared.
  void setAxisScale(std::string_view axis, InputSource source, float scale);
  /// Forgets everything `source` reported.
  void clearSource(InputSource source);
  /// Reports that the named button ("Cancel" for Escape/back) went down this frame.
  void pressButton(std::string_view button);
  /// True during the first frame after the button went down; never while an overlay withholds input.
  bool getButtonDown(std::string_view button) const;
  /// What an overlay that holds the input reads: the button went down, withheld or not.
  bool overlayButtonDown(std::string_view button) const;
  /// An overlay acting on a press takes it: nobody else sees it this frame, not even a game the
  /// overlay has just let go of.
  bool takeOverlayButton(std::string_view button);
  /// While withheld (an overlay is up: Engine::holdOverlay) the game reads every axis as 0 and no
  /// button down, whatever the sources report; they are read again as they are when it ends.
  void setWithheld(bool withheld) { withheld_ = withheld; }
  bool withheld() const { return withheld_; }
  /// Called by the engine at the end of each frame.
  void endFrame();

  /// What comes from the devices and scripts passes `tape` first, which may write it down or,
  /// while a recording plays, refuse it. The bot and the on-screen joystick work from inside the
  /// run (the joystick from recorded presses), so they pass straight through.
  void setTape(InputTape* tape) { tape_ = tape; }
  /// The axes the devices and scripts hold now, as tape events (a recording starts with them).
  std::vector<TapeEvent> heldFromOutside() const;

 private:
  struct Axis {
    float bySource[int(InputSource::Count)] = {};
    float scale[int(InputSource::Count)] = {1, 1, 1, 1, 1, 1};
  };
  static_assert(int(InputSource::Count) == 6, "a new input source needs its scale of 1 above");
  Axis& axis(std::string_view name);
  std::map<std::string, Axis, std::less<>> axes_;
  std::map<std::string, int, std::less<>> pressed_;
  bool withheld_ = false;
  InputTape* tape_ = nullptr;
};

}  // namespace eng
