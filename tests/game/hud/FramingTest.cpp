// What shares the screen: the time pill only while a countdown writes to it, and
// during a cut-scene the letterbox with the caption in its lower bar, the caption
// standing in the world put away, the mission panel and the joystick hidden.
#include <gtest/gtest.h>

#include "engine/core/Visual.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/MissionHud.h"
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

}  // namespace
