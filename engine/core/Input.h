#pragma once
// Named input axes ("Horizontal", "Vertical", "Joystick Move X", ...). Several
// sources (keyboard, game controller, on-screen joystick, script) feed the same
// axis; the axis reads the source with the largest magnitude.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class InputTape;
struct TapeEvent;

enum class InputSource { Keyboard, Controller, OnScreen, Mouse, Script, Bot, Count };

class Input {
 public:
  /// Value of `axis` in [-1, 1]; 0 when no source feeds it.
  float getAxis(std::string_view axis) const;
  /// Sets what `source` reports for `axis`; clamped to [-1, 1].
  void setAxis(std::string_view axis, InputSource source, float value);
  /// Forgets everything `source` reported.
  void clearSource(InputSource source);
  /// Reports that the named button ("Cancel" for Escape/back) went down this frame.
  void pressButton(std::string_view button);
  /// True during the first frame after the button went down.
  bool getButtonDown(std::string_view button) const;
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
  };
  std::map<std::string, Axis, std::less<>> axes_;
  std::map<std::string, int, std::less<>> pressed_;
  InputTape* tape_ = nullptr;  // presses delivered between frames, seen by the next one
};

}  // namespace eng
