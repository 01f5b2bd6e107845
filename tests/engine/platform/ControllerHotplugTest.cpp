// A controller plugged in while the game runs drives it at once: a virtual controller is
// attached after start-up and its stick reaches the movement axes through SDL's own events.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/InputRouter.h"

using namespace eng;

namespace {

class ControllerHotplugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  }
  void TearDown() override {
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // Plugs in a virtual controller; returns its joystick for moving its sticks.
  SDL_Joystick* plugIn() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test controller";
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    return device_ >= 0 ? SDL_JoystickOpen(device_) : nullptr;
  }
  void pump() {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) router.handle(e);
  }

  Engine engine;
  InputRouter router{engine};
  int device_ = -1;
};

}  // namespace

TEST_F(ControllerHotplugTest, AControllerPluggedInWhileRunningMovesTheCharacterAtOnce) {
  pump();
  EXPECT_EQ(engine.input().getAxis("Vertical"), 0);
  SDL_Joystick* joystick = plugIn();
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  pump();  // the controller-added event opens it
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN);
  pump();
  EXPECT_GT(engine.input().getAxis("Vertical"), 0.9f);  // stick pushed up walks forward
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  pump();
  EXPECT_EQ(engine.input().getAxis("Vertical"), 0);
  SDL_JoystickClose(joystick);
}
