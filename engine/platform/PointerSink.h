#pragma once
// Where the display delivers left-button and touch presses, in drawable pixels
// (origin top-left, y down). The app connects the interface layer's pointer handling.
namespace eng {

struct PointerSink {
  virtual ~PointerSink() = default;
  virtual void pointerDown(float x, float y) = 0;
  /// Only while the pointer is down (drags).
  virtual void pointerMove(float x, float y) = 0;
  virtual void pointerUp(float x, float y) = 0;
  /// The mouse moved with no button held (desktop hover; touches never send it).
  virtual void pointerHover(float, float) {}
};

}  // namespace eng
