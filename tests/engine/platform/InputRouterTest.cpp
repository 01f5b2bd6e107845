/*
 * Feeds hand-built SDL events to a router and checks the three places their effects show up: axes
 * and buttons read from the engine's input, the action returned by handle, and the pointer calls
 * recorded by a sink. The helpers start from a zeroed event and fill in the fields a test needs.
 * Key and stick values can be read straight after handle, while mouse and finger look motion is
 * gathered until finishPump, which must run before the look axes are read. Each test gets its own
 * engine and router, so nothing held carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/PointerSink.h"

using namespace eng;

namespace {

// Keeps each call as text, so one vector comparison checks kind, order and position together.
// Coordinates are cut to whole numbers, so a value just under 710 would be recorded as 709.
struct RecordingSink : PointerSink {
  std::vector<std::string> calls;
  void pointerDown(float x, float y) override { calls.push_back("down " + at(x, y)); }
  void pointerMove(float x, float y) override { calls.push_back("move " + at(x, y)); }
  void pointerUp(float x, float y) override { calls.push_back("up " + at(x, y)); }
  static std::string at(float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }
};

SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  return e;
}

// A `which` of SDL_TOUCH_MOUSEID marks a mouse event that SDL made up from a touch.
SDL_Event mouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// The button mask in the event stays zero, so the router has to know from earlier button events
// whether this motion is a drag.
SDL_Event mouseMotion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event stick(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = Uint8(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = Uint8(id);
  return e;
}

// Positions are fractions of the window, 0 to 1. The deltas stay zero, so a motion built here
// moves the pointer but adds no look.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class InputRouterTest : public ::testing::Test {
 protected:
  Engine engine;
  // Must be declared after the engine, because members are built in order and the router is given
  // a reference to it.
  InputRouter router{engine};
  float axis(const char* name) const { return const_cast<Engine&>(engine).input().getAxis(name); }
};

}  // namespace

TEST_F(InputRouterTest, WasdAndArrowsDriveTheMovementAxes) {
  struct Case {
    SDL_Scancode code;
    const char* axis;
    float value;
  };
  const Case cases[] = {{SDL_SCANCODE_W, "Vertical", 1},    {SDL_SCANCODE_UP, "Vertical", 1},
                        {SDL_SCANCODE_S, "Vertical", -1},   {SDL_SCANCODE_DOWN, "Vertical", -1},
                        {SDL_SCANCODE_A, "Horizontal", -1}, {SDL_SCANCODE_LEFT, "Horizontal", -1},
                        {SDL_SCANCODE_D, "Horizontal", 1},  {SDL_SCANCODE_RIGHT, "Horizontal", 1}};
  // Each key has to bring its axis back to 0 before the next is tried, so a stuck key fails under
  // its own name.
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    router.handle(key(c.code, true));
    EXPECT_EQ(axis(c.axis), c.value);
    router.handle(key(c.code, false));
    EXPECT_EQ(axis(c.axis), 0);
  }
  // Opposite keys held together cancel; releasing one leaves the other.
  router.handle(key(SDL_SCANCODE_A, true));
  router.handle(key(SDL_SCANCODE_D, true));
  EXPECT_EQ(axis("Horizontal"), 0);
  router.handle(key(SDL_SCANCODE_A, false));
  EXPECT_EQ(axis("Horizontal"), 1);
  router.handle(key(SDL_SCANCODE_D, false));
  // Forward with a turn: the two axes never add up to nought, whichever way the turn goes.
  for (SDL_Scancode turn : {SDL_SCANCODE_A, SDL_SCANCODE_D}) {
    for (SDL_Scancode push : {SDL_SCANCODE_W, SDL_SCANCODE_S}) {
      router.handle(key(push, true));
      router.handle(key(turn, true));
      EXPECT_EQ(std::fabs(axis("Horizontal")), 1);
      // With A and W both at full the sum would be -1 + 1 = 0, so Vertical must leave 1 while a
      // turn is held. A value of 0.9 gives -0.1 and also passes the 0.8 check below.
      EXPECT_GT(std::fabs(axis("Horizontal") + axis("Vertical")), 0.05f);
      EXPECT_GT(std::fabs(axis("Vertical")), 0.8f) << "still walking or driving on";
      router.handle(key(turn, false));
      EXPECT_EQ(std::fabs(axis("Vertical")), 1) << "full again without the turn";
      router.handle(key(push, false));
    }
  }
}

TEST_F(InputRouterTest, EscapePressesCancelOnceAndF11AsksForFullscreen) {
  router.handle(key(SDL_SCANCODE_ESCAPE, true));
  router.handle(key(SDL_SCANCODE_ESCAPE, true, /*repeat=*/true));
  EXPECT_TRUE(engine.input().getButtonDown("Cancel"));
  // The press is visible until the tick ends the frame, so it is checked on both sides of this
  // call.
  engine.tick();
  EXPECT_FALSE(engine.input().getButtonDown("Cancel")) << "a held key must not press again";
  EXPECT_EQ(router.handle(key(SDL_SCANCODE_F11, true)), InputRouter::Action::ToggleFullscreen);
  // If repeats counted, holding the key would flip fullscreen back and forth.
  EXPECT_EQ(router.handle(key(SDL_SCANCODE_F11, true, true)), InputRouter::Action::None);
}

TEST_F(InputRouterTest, SticksHaveADeadZoneAndUpIsPositive) {
  router.handle(stick(SDL_CONTROLLER_AXIS_LEFTX, 32767 / 10));  // inside the dead zone
  EXPECT_EQ(axis("Horizontal"), 0);
  router.handle(stick(SDL_CONTROLLER_AXIS_LEFTX, 0));
  // SDL reports stick up as negative, so the router must flip the sign for forward to read as +1.
  router.handle(stick(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed fully forward
  EXPECT_FLOAT_EQ(axis("Vertical"), 1);
  router.handle(stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
  router.handle(stick(SDL_CONTROLLER_AXIS_RIGHTY, 0));
  EXPECT_FLOAT_EQ(axis("Joystick Move X"), 1);
  EXPECT_FLOAT_EQ(axis("Joystick Move Y"), 0);
  // Half travel beyond the dead zone reads as half.
  float x = 0.6f, y = 0;
  // Works in place on both values: (0.6 - 0.2) / (1 - 0.2) = 0.5, so the reading grows from 0 at
  // the zone's edge instead of jumping.
  InputRouter::applyDeadZone(x, y, 0.2f);
  EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(InputRouterTest, RightDragTurnsTheLookAxesOnlyWhileTheMouseMoves) {
  router.handle(mouseMotion(100, 100, 30, 0));  // no button: nothing
  router.finishPump();
  EXPECT_EQ(axis("Joystick Move X"), 0);
  router.handle(mouseButton(SDL_BUTTON_RIGHT, true, 100, 100));
  router.handle(mouseMotion(103, 98, 3, -2));
  router.finishPump();
  EXPECT_FLOAT_EQ(axis("Joystick Move X"), 0.3f);
  EXPECT_FLOAT_EQ(axis("Joystick Move Y"), 0.2f) << "moving up looks up";
  router.finishPump();  // a frame without motion
  EXPECT_EQ(axis("Joystick Move X"), 0);
  router.handle(mouseMotion(200, 98, 97, 0));
  // The release comes before finishPump on purpose: the 97 pixels already gathered must survive
  // it. At 0.1 a pixel they make 9.7, which is cut to 1.
  router.handle(mouseButton(SDL_BUTTON_RIGHT, false, 200, 98));
  router.finishPump();
  EXPECT_EQ(axis("Joystick Move X"), 1) << "motion made while held counts, clamped to full";
  router.handle(mouseMotion(250, 98, 50, 0));
  router.finishPump();
  EXPECT_EQ(axis("Joystick Move X"), 0) << "after the release the axis rests";
}

TEST_F(InputRouterTest, LeftButtonAndTouchReachThePointerSinkInDrawablePixels) {
  RecordingSink sink;
  router.setPointerSink(&sink);
  // Mouse positions are doubled, so 100,50 becomes 200,100. Finger fractions are scaled by the
  // drawable size: 0.25 of 1280 by 720 is 320,180.
  router.setSizes(640, 360, 1280, 720);  // HiDPI: two pixels per window unit
  router.handle(mouseMotion(10, 10, 1, 1));  // hover: not a drag
  router.handle(mouseButton(SDL_BUTTON_LEFT, true, 100, 50));
  router.handle(mouseMotion(110, 60, 10, 10));
  router.handle(mouseButton(SDL_BUTTON_LEFT, false, 110, 60));
  // Were this copy let through, the sink would record an extra "down 10,10" and the touch would
  // press twice.
  router.handle(mouseButton(SDL_BUTTON_LEFT, true, 5, 5, SDL_TOUCH_MOUSEID));  // SDL's copy of a touch
  router.handle(finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
  router.handle(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));  // a second finger is ignored
  router.handle(finger(SDL_FINGERMOTION, 7, 0.375f, 0.5f));
  router.handle(finger(SDL_FINGERUP, 7, 0.375f, 0.5f));
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"down 200,100", "move 220,120", "up 220,120", "down 320,180",
                                                  "move 480,360", "up 480,360"}));
}

// The deltas are given apart from the position, so a test can make them disagree and show which
// one the router uses.
SDL_Event fingerMotion(SDL_FingerID id, float x, float y, float dx, float dy) {
  SDL_Event e = finger(SDL_FINGERMOTION, id, x, y);
  e.tfinger.dx = dx;
  e.tfinger.dy = dy;
  return e;
}

// A drag on the right half looks around; the left thumb on the joystick keeps working meanwhile,
// and a tap on the right half still reaches the interface while nothing else presses it.
TEST_F(InputRouterTest, RightHalfDragLooksAroundWhileASecondFingerWorksTheJoystick) {
  RecordingSink sink;
  router.setPointerSink(&sink);
  router.setSizes(1000, 500, 1000, 500);
  router.handle(finger(SDL_FINGERDOWN, 1, 0.7f, 0.5f));
  // On this 1000 by 500 window the drag is 10 pixels across and 5 up, giving 0.9 and 0.45: the
  // same 0.09 a pixel both ways.
  router.handle(fingerMotion(1, 0.71f, 0.49f, 0.01f, -0.01f));
  router.finishPump();
  EXPECT_NEAR(axis("Joystick Move X"), 0.9f, 1e-4f) << "a hundredth of the width to the right";
  EXPECT_NEAR(axis("Joystick Move Y"), 0.45f, 1e-4f) << "dragging up looks up";
  // The first finger has been pressing the interface until now. The new one takes the pointer
  // over, so the sink first gets "up -1,-1" for the old press and then "down 100,400".
  router.handle(finger(SDL_FINGERDOWN, 2, 0.1f, 0.8f));  // the left thumb on the joystick
  router.handle(fingerMotion(2, 0.15f, 0.8f, 0.05f, 0));
  // The position moves right but the delta is negative, and the axis follows the delta: -0.005
  // gives -0.45. The thumb's own 0.05 must not be added, and this motion no longer reaches the
  // sink.
  router.handle(fingerMotion(1, 0.72f, 0.49f, -0.005f, 0));
  router.finishPump();
  EXPECT_NEAR(axis("Joystick Move X"), -0.45f, 1e-4f) << "the look finger still turns";
  router.finishPump();
  EXPECT_EQ(axis("Joystick Move X"), 0) << "a still finger turns nothing";
  // Sends nothing to the sink, since the pointer now belongs to finger 2, whose press must go on.
  router.handle(finger(SDL_FINGERUP, 1, 0.72f, 0.49f));
  router.handle(finger(SDL_FINGERMOTION, 2, 0.2f, 0.8f));
  router.handle(finger(SDL_FINGERUP, 2, 0.2f, 0.8f));
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"down 700,250", "move 710,245", "up -1,-1", "down 100,400",
                                                  "move 150,400", "move 200,400", "up 200,400"}));
}

TEST_F(InputRouterTest, FocusLossPausesAndReleasesEverythingHeld) {
  // Records each pause notice in order, through a pointer that must be set before the first focus
  // event.
  struct PauseProbe : Component {
    std::vector<bool>* seen = nullptr;
    void onApplicationPause(bool paused) override { seen->push_back(paused); }
  };
  std::vector<bool> seen;
  engine.createObject("probe").addComponent<PauseProbe>().seen = &seen;
  RecordingSink sink;
  router.setPointerSink(&sink);
  router.handle(key(SDL_SCANCODE_W, true));
  router.handle(mouseButton(SDL_BUTTON_LEFT, true, 10, 10));
  router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  // Must not notify again: `seen` ends as one true and one false, not two trues.
  router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));  // repeated by some window managers
  EXPECT_TRUE(engine.applicationPaused());
  EXPECT_EQ(axis("Vertical"), 0) << "the key-up goes to another window";
  // The point -1,-1 lies outside the picture, so the forced release does not land where the press
  // was made.
  EXPECT_EQ(sink.calls.back(), "up -1,-1") << "the interface must not keep a press down";
  router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_FALSE(engine.applicationPaused());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(router.handle(windowEvent(SDL_WINDOWEVENT_CLOSE)), InputRouter::Action::Quit);
}
