#pragma once
// Lays out every active canvas, routes pointer presses to the topmost hit and
// flattens the interface into a draw list for the renderer. Works headless.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/ui/UiDraw.h"

namespace eng {

class Engine;
class Object;
class UiButton;
class UiJoystick;
class UiSwipe;
class UiTransition;

class UiSystem : public System {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  static UiSystem* active();

  /// Screen the interface is laid out on, pixels (headless runs keep 1280 x 720).
  void setScreenSize(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  /// Presses from the window or a script. They pass the engine's input tape: written down while
  /// a run is recorded, refused while a recording plays (its own presses come instead).
  void pointerDown(float x, float y);
  void pointerMove(float x, float y);
  void pointerUp(float x, float y);
  /// The mouse moved with no button held: the button under it shows hover.
  void pointerHover(float x, float y);

  /// The object a press at (x, y) lands on: the topmost raycast target, or nullptr.
  Object* hitTest(float x, float y) const;
  /// The button that a click at (x, y) would press (interactable or not), or nullptr.
  UiButton* buttonAt(float x, float y) const;
  /// Active button whose object name, or path ending, is `nameOrPath`.
  UiButton* findButton(std::string_view nameOrPath) const;
  /// "" when a tap at the button's centre would land on it, else why not (as tap() says).
  std::string reach(const UiButton& button) const;
  /// Taps the button's centre as a pointer would. Returns "" when `button` received the
  /// click, else a reason ("covered by Canvas/Dialog", "not interactable").
  std::string tap(UiButton& button);

  UiDrawList buildDrawList(int width, int height) const;

  /// Keeps drawing the last picture of a panel that was just hidden while it fades away
  /// (called by UiTransition; it takes no taps meanwhile).
  void fadeOut(const UiTransition& transition);

 private:
  struct Ghost {
    Ref<Object> canvas;
    UiDrawList picture;
    float centerX = 0, centerY = 0;
    double startedAt = 0;
    float seconds = 0.15f;
  };
  void drawGhosts(const Object& canvas, double now, UiDrawList& out) const;
  bool passTape(int kind, float x, float y);
  void press(float x, float y);
  void drag(float x, float y);
  void release(float x, float y);

  Engine& engine_;
  int width_ = 1280, height_ = 720;
  Ref<UiButton> pressed_;
  Ref<UiButton> hovered_;
  Ref<UiJoystick> dragging_;
  Ref<UiSwipe> swipe_;
  float pressX_ = 0, pressY_ = 0;
  mutable std::vector<Ghost> ghosts_;
};

}  // namespace eng
