#pragma once
// Turns SDL's window, keyboard, mouse, touch and game-controller events into the
// engine's input: named axes, the "Cancel" button, pointer presses on the interface,
// focus as application pause. Internal to engine/platform; the display feeds it.
#include <SDL2/SDL.h>

#include <map>

namespace eng {

class Engine;
struct PointerSink;

class InputRouter {
 public:
  /// What the display itself must do about an event.
  enum class Action { None, Quit, ToggleFullscreen, Resized };

  /// Stick travel ignored around the centre (0..1 of full deflection); 0.2 hides worn sticks.
  static constexpr float kStickDeadZone = 0.2f;
  /// Axis value per pixel of right-button mouse motion in one frame (10 pixels turn fully).
  static constexpr float kMouseAxisPerPixel = 0.1f;
  /// Look axis while Q or E is held: the view turns at half its full-stick speed.
  static constexpr float kKeyboardLook = 0.5f;
  /// Look axis per screen width of finger motion in one frame: a drag across the right half turns
  /// the camera about as far as a quick swipe of the mouse.
  static constexpr float kTouchAxisPerWidth = 90;

  explicit InputRouter(Engine& engine) : engine_(engine) {}
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  void setPointerSink(PointerSink* sink) { sink_ = sink; }
  /// Window size in screen coordinates and drawable size in pixels (they differ on HiDPI).
  void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  Action handle(const SDL_Event& event);
  /// After a batch of events: per-frame values (mouse motion) go to the axes.
  void finishPump();

  /// Applies a stick dead zone to (x, y) in -1..1, keeping the direction and rescaling the rest.
  static void applyDeadZone(float& x, float& y, float deadZone);

 private:
  void setFocus(bool focused);
  void updateKeyboardAxes();
  void updateStickAxes();
  void releaseAll();

  Engine& engine_;
  PointerSink* sink_ = nullptr;
  float pointerScaleX_ = 1, pointerScaleY_ = 1;
  int drawableWidth_ = 1280, drawableHeight_ = 720;
  bool focused_ = true;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  bool lookLeft_ = false, lookRight_ = false;
  bool leftButton_ = false, rightButton_ = false;
  float mouseDx_ = 0, mouseDy_ = 0;
  bool mouseLookActive_ = false;
  // The finger the interface sees (the joystick, buttons), and the one turning the camera: a
  // finger landing on the right half of the screen looks around. It presses the interface too
  // while no other finger does, so a button there still takes a tap, and gives that press up as
  // soon as another finger comes down (the joystick under the left thumb).
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  SDL_FingerID lookFinger_ = 0;
  bool lookFingerDown_ = false;
  float touchDx_ = 0, touchDy_ = 0;
  float sticks_[4] = {};  // left x, left y, right x, right y in -1..1, SDL's y down
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace eng
