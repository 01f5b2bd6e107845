/*
 * Turns SDL events into the engine's axes, button presses and pointer calls. handle() takes one
 * event at a time: keys, sticks and presses act at once from held state kept between events, while
 * mouse and finger look motion is only summed. finishPump() then writes that sum as the look axes
 * and clears it, so it belongs after the last event of a pump. Mouse and touch share one interface
 * press: leftButton_ and fingerDown_ are not both set. Losing focus lets go of held keys and
 * presses.
 */
#include "engine/platform/InputRouter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/PointerSink.h"

namespace eng {

namespace {
constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kVertical = "Vertical";
constexpr const char* kLookX = "Joystick Move X";
constexpr const char* kLookY = "Joystick Move Y";
}  // namespace

InputRouter::~InputRouter() {
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

void InputRouter::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  drawableWidth_ = drawableWidth;
  drawableHeight_ = drawableHeight;
  // Mouse events arrive in window units but the sink gets drawable pixels: a 1280 wide window with
  // a 2560 wide drawable gives a scale of 2, so x = 100 becomes 200. A window size of zero falls
  // back to 1 instead of dividing by it.
  pointerScaleX_ = windowWidth > 0 ? float(drawableWidth) / float(windowWidth) : 1.0f;
  pointerScaleY_ = windowHeight > 0 ? float(drawableHeight) / float(windowHeight) : 1.0f;
}

// Works on the stick's length, not on each axis, so direction is kept. The rest of the range is
// stretched to start from 0 at the edge: with a dead zone of 0.2, (0.6, 0) becomes (0.4 / 0.8, 0)
// = (0.5, 0). The early return also keeps a zero length out of the division. `deadZone` must be
// below 1.
void InputRouter::applyDeadZone(float& x, float& y, float deadZone) {
  float length = std::sqrt(x * x + y * y);
  if (length <= deadZone) {
    x = y = 0;
    return;
  }
  float scaled = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
  x = x / length * scaled;
  y = y / length * scaled;
}

void InputRouter::updateKeyboardAxes() {
  Input& in = engine_.input();
  const Vec2 keys = keyboardAxes(left_, right_, up_, down_);
  in.setAxis(kHorizontal, InputSource::Keyboard, keys.x);
  in.setAxis(kVertical, InputSource::Keyboard, keys.y);
  in.setAxis(kLookX, InputSource::Keyboard, (float(lookRight_) - float(lookLeft_)) * kKeyboardLook);
}

// Both sticks are recomputed whenever one axis changes, because the dead zone needs the two
// components of a stick together.
void InputRouter::updateStickAxes() {
  // SDL reports stick y growing downwards; our axes grow upwards (forward).
  float lx = sticks_[0], ly = -sticks_[1], rx = sticks_[2], ry = -sticks_[3];
  applyDeadZone(lx, ly, kStickDeadZone);
  applyDeadZone(rx, ry, kStickDeadZone);
  Input& in = engine_.input();
  in.setAxis(kHorizontal, InputSource::Controller, lx);
  in.setAxis(kVertical, InputSource::Controller, ly);
  in.setAxis(kLookX, InputSource::Controller, rx);
  in.setAxis(kLookY, InputSource::Controller, ry);
}

void InputRouter::releaseAll() {
  left_ = right_ = up_ = down_ = false;
  lookLeft_ = lookRight_ = false;
  // Must follow the clearing of the flags above, as the axes are computed from them.
  updateKeyboardAxes();
  rightButton_ = false;
  mouseDx_ = mouseDy_ = 0;
  engine_.input().clearSource(InputSource::Mouse);
  // Otherwise the next finishPump() would write the mouse axes again after they were cleared.
  mouseLookActive_ = false;
  lookFingerDown_ = false;
  touchDx_ = touchDy_ = 0;
  if (leftButton_ || fingerDown_) {
    // A press that loses its release to another window must not stay down in the interface.
    if (sink_) sink_->pointerUp(-1, -1);
    leftButton_ = fingerDown_ = false;
  }
}

void InputRouter::setFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  // Held input is let go before the engine is told of the pause; the releases may never arrive
  // here once another window has the focus.
  if (!focused) releaseAll();
  engine_.setApplicationPaused(!focused);
}

InputRouter::Action InputRouter::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return Action::Quit;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return Action::Quit;
        case SDL_WINDOWEVENT_FOCUS_LOST: setFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setFocus(true); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: return Action::Resized;
        default: break;
      }
      return Action::None;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_A: case SDL_SCANCODE_LEFT: left_ = down; break;
        case SDL_SCANCODE_D: case SDL_SCANCODE_RIGHT: right_ = down; break;
        case SDL_SCANCODE_W: case SDL_SCANCODE_UP: up_ = down; break;
        case SDL_SCANCODE_S: case SDL_SCANCODE_DOWN: down_ = down; break;
        case SDL_SCANCODE_Q: lookLeft_ = down; break;
        case SDL_SCANCODE_E: lookRight_ = down; break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
          // Key repeat is skipped, so holding the key gives one Cancel.
          if (down && !e.key.repeat) engine_.input().pressButton("Cancel");
          return Action::None;
        case SDL_SCANCODE_F11:
          return down && !e.key.repeat ? Action::ToggleFullscreen : Action::None;
        default: return Action::None;
      }
      updateKeyboardAxes();
      return Action::None;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return Action::None;  // the finger events carry touches
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      float x = float(e.button.x) * pointerScaleX_, y = float(e.button.y) * pointerScaleY_;
      // A release without a known press, such as one arriving after releaseAll(), is dropped by
      // the comparison, and a finger already pressing keeps the mouse out.
      if (e.button.button == SDL_BUTTON_LEFT && down != leftButton_ && !fingerDown_) {
        leftButton_ = down;
        if (sink_) down ? sink_->pointerDown(x, y) : sink_->pointerUp(x, y);
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        rightButton_ = down;
      }
      return Action::None;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return Action::None;
      if (leftButton_ && sink_)
        sink_->pointerMove(float(e.motion.x) * pointerScaleX_, float(e.motion.y) * pointerScaleY_);
      else if (sink_ && !fingerDown_)
        sink_->pointerHover(float(e.motion.x) * pointerScaleX_, float(e.motion.y) * pointerScaleY_);
      if (rightButton_) {
        mouseDx_ += float(e.motion.xrel);
        mouseDy_ += float(e.motion.yrel);
      }
      return Action::None;
    case SDL_FINGERDOWN: {
      const float px = e.tfinger.x * float(drawableWidth_), py = e.tfinger.y * float(drawableHeight_);
      // Finger coordinates run from 0 to 1, so this is the right half of the screen. The first
      // finger there looks, and may hold the interface press as well.
      const bool looks = e.tfinger.x >= 0.5f && !lookFingerDown_;
      if (looks) {
        lookFingerDown_ = true;
        lookFinger_ = e.tfinger.fingerId;
      }
      if (leftButton_) return Action::None;
      if (fingerDown_) {
        // One press at a time in the interface; a looking finger yields it to a new one.
        if (!lookFingerDown_ || finger_ != lookFinger_ || looks) return Action::None;
        // Finger 1 lands at x = 0.8 and both looks and presses; finger 2 at x = 0.2 then takes
        // over the press while finger 1 goes on looking. The old press is ended first, outside the
        // drawable, so the sink gets an up before the next down.
        if (sink_) sink_->pointerUp(-1, -1);
      }
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      if (sink_) sink_->pointerDown(px, py);
      return Action::None;
    }
    case SDL_FINGERMOTION:
      if (lookFingerDown_ && e.tfinger.fingerId == lookFinger_) {
        touchDx_ += e.tfinger.dx;
        touchDy_ += e.tfinger.dy;
      }
      if (fingerDown_ && e.tfinger.fingerId == finger_ && sink_)
        sink_->pointerMove(e.tfinger.x * float(drawableWidth_), e.tfinger.y * float(drawableHeight_));
      return Action::None;
    case SDL_FINGERUP:
      if (lookFingerDown_ && e.tfinger.fingerId == lookFinger_) lookFingerDown_ = false;
      if (!fingerDown_ || e.tfinger.fingerId != finger_) return Action::None;
      fingerDown_ = false;
      if (sink_) sink_->pointerUp(e.tfinger.x * float(drawableWidth_), e.tfinger.y * float(drawableHeight_));
      return Action::None;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
        controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
      return Action::None;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(e.cdevice.which);
      if (it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
      }
      // The slots are shared by all controllers. Without this a stick held while unplugging would
      // stay deflected, since no further axis event comes from it.
      for (float& s : sticks_) s = 0;
      updateStickAxes();
      return Action::None;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int slot = -1;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: slot = 0; break;
        case SDL_CONTROLLER_AXIS_LEFTY: slot = 1; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: slot = 2; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: slot = 3; break;
        default: return Action::None;
      }
      // SDL's range is -32768 to 32767, so the lowest value would come out just under -1.
      sticks_[slot] = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
      updateStickAxes();
      return Action::None;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
        engine_.input().pressButton("Cancel");
      return Action::None;
    default:
      return Action::None;
  }
}

void InputRouter::finishPump() {
  // Mouse and touch look are motion per frame: a still pointer turns nothing, even held down.
  if (rightButton_ || lookFingerDown_ || mouseLookActive_) {
    Input& in = engine_.input();
    // A finger's motion is in screen widths; its vertical motion counts in the same unit.
    const float aspect = drawableHeight_ > 0 ? float(drawableHeight_) / float(std::max(drawableWidth_, 1)) : 1.0f;
    const float dx = mouseDx_ * kMouseAxisPerPixel + touchDx_ * kTouchAxisPerWidth;
    // On a 1920 x 1080 drawable the aspect is 0.5625: a drag over 0.1 of the height is 108 pixels,
    // or 0.05625 widths.
    const float dy = mouseDy_ * kMouseAxisPerPixel + touchDy_ * aspect * kTouchAxisPerWidth;
    in.setAxis(kLookX, InputSource::Mouse, dx);
    // Screen y grows downwards and the axis upwards, hence the sign.
    in.setAxis(kLookY, InputSource::Mouse, -dy);
    // Stay active one more pump after a release so the axis returns to rest.
    mouseLookActive_ = rightButton_ || lookFingerDown_ || dx != 0 || dy != 0;
  }
  // Cleared even when nothing was written, so motion never carries over into a later pump.
  mouseDx_ = mouseDy_ = touchDx_ = touchDy_ = 0;
}

}  // namespace eng
