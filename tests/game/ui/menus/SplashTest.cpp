/*
 * Runs the splash component in a bare engine and steps game time to see when the icon appears and
 * the menus load. Both scenes are registered before the splash is loaded by name, and one tick
 * then starts it, so elapsed time is counted from there.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/ui/menus/GTSplash.h"

namespace {

TEST(SplashTest, ShowsTheIconAfterOneSecondAndLoadsTheMenusByNameAfterFive) {
  eng::Engine engine;
  engine.log().setEcho(false);
  eng::Object* icon = nullptr;
  engine.registerScene("Splash", [&](eng::Engine& e) {
    icon = &e.createObject("LoadingIcon");
    // Hidden at first, so a visible icon later proves that the splash showed it.
    icon->setActive(false);
    e.createObject("Splash").addComponent<GTSplash>().loadingIcon = icon;
  });
  engine.registerScene("Menus", [](eng::Engine& e) { e.createObject("MenusRoot"); });
  engine.loadSceneByName("Splash");
  engine.tick();  // loads the splash; GTSplash first runs here

  struct Moment {
    double at;  // seconds since the splash first ran
    bool iconShown;
    const char* scene;
  };
  // Samples lie 0.05 s either side of the one and five second marks.
  const Moment moments[] = {{0.95, false, "Splash"}, {1.05, true, "Splash"}, {4.95, true, "Splash"}, {5.05, true, "Menus"}};
  double elapsed = 0;
  for (const Moment& m : moments) {
    // Moments are absolute but runFor takes a duration, so the steps are 0.95, 0.1, 3.9 and 0.1 s.
    engine.runFor(m.at - elapsed);
    elapsed = m.at;
    EXPECT_EQ(engine.activeSceneName(), m.scene) << "at " << m.at << " s";
    if (engine.activeSceneName() == "Splash") {
      EXPECT_EQ(icon->activeSelf(), m.iconShown) << "at " << m.at << " s";
    }
  }
}

TEST(SplashTest, StandsStillWhileTheTimeScaleIsZero) {
  // The waits count scaled time: a splash reached with the game paused waits for it.
  eng::Engine engine;
  engine.log().setEcho(false);
  engine.registerScene("Splash", [](eng::Engine& e) { e.createObject("Splash").addComponent<GTSplash>(); });
  engine.registerScene("Menus", [](eng::Engine& e) { e.createObject("MenusRoot"); });
  engine.loadSceneByName("Splash");
  engine.tick();
  engine.setTimeScale(0);
  // Twice the five second wait, so a splash counting unscaled time would already have left.
  engine.runFor(10);
  EXPECT_EQ(engine.activeSceneName(), "Splash");
  engine.setTimeScale(1);
  engine.runFor(5.1);
  EXPECT_EQ(engine.activeSceneName(), "Menus");
}

}  // namespace
