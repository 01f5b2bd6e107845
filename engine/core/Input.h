#pragma once
// Named input axes ("Horizontal", "Vertical", "Joystick Move X", ...). Several
// sources (keyboard, game controller, on-screen joystick, script) feed the same
// axis; the axis reads the source with the largest magnitude.
#include <map>
#include <string>
#include <string_view>

namespace eng {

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

 private:
  struct Axis {
    float bySource[int(InputSource::Count)] = {};
  };
  std::map<std::string, Axis, std::less<>> axes_;
  std::map<std::string, int, std::less<>> pressed_;  // presses delivered between frames, seen by the next one
};

}  // namespace eng
