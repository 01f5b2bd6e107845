// What shares the screen: the time pill only while a countdown writes to it, and
// during a cut-scene the letterbox with the caption in its lower bar, the caption
// standing in the world put away, the mission panel and the joystick hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Visual.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/MissionHud.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;

namespace {

class Framing : public CampusFixture {
 protected:
  GTGamePlayUIManager& screens() { return *engine->findObjectOfType<GTGamePlayUIManager>(); }
};

TEST_F(Framing, TheTimePillShowsOnlyWhileItHasText) {
  load(0);
  engine->tick();
  EXPECT_FALSE(active("TimerPanel")) << "authored blank, nothing to show";
  EXPECT_TRUE(active("ClockPill"));
  screens().updateTimeUI(42);
  engine->tick();
  EXPECT_TRUE(active("TimerPanel"));
  EXPECT_EQ(screens()._timerText->text, "42");
}

TEST_F(Framing, ACutSceneCaptionGoesIntoTheLetterboxAndThePlayDisplayStepsAside) {
  load(2);  // the cafeteria ends on a cut-scene with a caption
  engine->runFrames(5);
  ASSERT_TRUE(active("ClockPill"));
  ASSERT_TRUE(active("Joystick"));
  eng::Object* goal = engine->findObjectByPath("Level_2/Destination");
  ASSERT_TRUE(goal);
  engine->findObjectOfType<game::hud::MissionHud>()->tracker->goal().mover->setPosition(goal->position());
  engine->runFor(1);
  ASSERT_TRUE(active("Level_2/CutScene"));
  auto* hud = engine->findObjectOfType<game::hud::MissionHud>();
  EXPECT_TRUE(hud->letterboxed());
  EXPECT_TRUE(active("LetterboxTop"));
  EXPECT_TRUE(active("LetterboxBottom"));
  for (RectTransform* bar : {hud->barTop.get(), hud->barBottom.get()})
    EXPECT_FLOAT_EQ(bar->object().getComponent<UiImage>()->color.a, 1) << "nothing of the world shows through the bars";
  EXPECT_NEAR(hud->barBottom->sizeDelta.y, game::hud::MissionHud::kBarHeight, 0.5f) << "slid fully in by now";
  ASSERT_TRUE(active("CaptionText"));
  EXPECT_EQ(hud->caption->text, "Breakfast snatched!");
  for (TextSign* s : VELevelParameters::instance->_cutScene->getComponentsInChildren<TextSign>(true))
    EXPECT_FALSE(s->enabled()) << "the world caption is put away while the bar carries it";
  EXPECT_FALSE(active("ClockPill"));
  EXPECT_FALSE(active("EdgeMarker"));
  EXPECT_FALSE(active("GuideArrow/Shape"));
  // The caption sits inside the lower bar, clear of everything else on the screen.
  const CanvasRect bar = hud->barBottom->canvasRect();
  const CanvasRect text = hud->caption->object().getComponent<RectTransform>()->canvasRect();
  EXPECT_GE(text.yMin, bar.yMin - 0.5f);
  EXPECT_LE(text.yMax(), bar.yMax() + 0.5f);

  // The dialog that follows the scene has the screen to itself.
  engine->runFor(4);
  ASSERT_TRUE(active("LevelCompleteScreen"));
  engine->runFor(0.5);
  EXPECT_FALSE(active("LetterboxTop"));
  EXPECT_FALSE(active("CaptionText"));
}

// A level the car ends keeps the play display up through its cut-scene: the pause and info
// buttons and the joystick go while the bars are there, so nothing stands over them.
TEST_F(Framing, ACarLevelsCutSceneHidesThePauseAndInfoButtons) {
  load(3, 3);  // the main gate, reached by car
  engine->runFrames(5);
  ASSERT_TRUE(active("PauseBtn"));
  ASSERT_TRUE(active("InfoBtn"));
  VECarTriggerHandler::onCarReached.raise();
  engine->runFor(1);
  ASSERT_TRUE(active("Level_3/CutScene"));
  EXPECT_TRUE(engine->findObjectOfType<game::hud::MissionHud>()->letterboxed());
  EXPECT_TRUE(active("MainUI")) << "the car's way leaves the play display up";
  EXPECT_FALSE(active("PauseBtn"));
  EXPECT_FALSE(active("InfoBtn"));
  EXPECT_FALSE(active("Joystick"));
}

// Whoever a cut-scene is about stays in sight: at every moment of the scene both people's heads
// and middles are inside the picture between the letterbox bars, with no wall in the way.
TEST_F(Framing, EveryCutSceneShotShowsItsPeople) {
  // The picture's height the bars leave, as a share of the frame (the canvas is 720 high).
  const float barShare = game::hud::MissionHud::kBarHeight / 720.0f, aspect = 16.0f / 9.0f;
  std::vector<std::string> hidden;
  int scenes = 0;
  for (int level = 0; level < 20; ++level) {
    load(level);
    const std::string path = "Level_" + std::to_string(level);
    Object* scene = engine->findObjectByPath((path + "/CutScene").c_str(), true);
    Object* goal = engine->findObjectByPath((path + "/Destination").c_str(), true);
    if (!scene || !goal) continue;
    engine->findObjectOfType<game::hud::MissionHud>()->tracker->goal().mover->setPosition(goal->position());
    engine->runFor(0.5);
    if (!scene->activeInHierarchy()) continue;  // a level whose destination leads elsewhere first
    ++scenes;
    for (int frame = 0; frame < 300 && scene->activeInHierarchy(); frame += 6, engine->runFrames(6)) {
      const Camera* shot = nullptr;
      for (Camera* c : scene->getComponentsInChildren<Camera>())
        if (c->object().activeInHierarchy() && (!shot || c->depth > shot->depth)) shot = c;
      if (!shot) continue;
      const Vec3 eye = shot->object().position();
      const Quat toCamera = shot->object().rotation().conjugate();
      const float tanY = std::tan(shot->fieldOfView * 0.5f * 3.14159265f / 180.0f);
      for (const char* who : {"Actor", "Other"}) {
        Object* person = nullptr;
        for (Object* c : scene->children())
          if (c->name() == who && c->activeInHierarchy()) person = c;
        if (!person) continue;
        for (float height : {1.45f, 0.9f}) {
          const Vec3 point = person->position() + Vec3(0, height, 0);
          const std::string where = "level " + std::to_string(level + 1) + " frame " + std::to_string(frame) + ": " +
                                    who + " at " + std::to_string(height) + " m ";
          const Vec3 local = toCamera * (point - eye);
          const float sx = local.x / (local.z * tanY * aspect), sy = local.y / (local.z * tanY);
          if (local.z <= 0 || std::fabs(sx) > 1 || std::fabs(sy) > 1 - 2 * barShare) {
            hidden.push_back(where + "out of the picture");
            continue;
          }
          const Vec3 toPoint = point - eye;
          RaycastHit hit;
          if (PhysicsSystem::active()->raycast(eye, toPoint.normalized(), hit, toPoint.length(),
                                               LayerMask(1) << game::kWallLayer))
            hidden.push_back(where + "behind " + hit.collider->object().name());
        }
      }
    }
  }
  EXPECT_GE(scenes, 10);
  std::string report;
  for (const std::string& h : hidden) report += h + "\n";
  EXPECT_TRUE(hidden.empty()) << report;
}

}  // namespace
