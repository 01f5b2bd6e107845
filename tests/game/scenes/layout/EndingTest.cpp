// The ending: finishing the last level sends the menus into a curtain call of the
// cast with its names in the letterbox, then a "thanks for playing" card, and only
// then the main menu; any other arrival goes straight to the main menu.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTSessionManager.h"
#include "game/scenes/Scenes.h"
#include "game/ui/menus/GTEnding.h"

namespace {

class EndingTest : public ::testing::Test {
 protected:
  std::unique_ptr<eng::Engine> engine;
  eng::UiSystem* ui = nullptr;
  void TearDown() override { GTSessionManager::_selectedLvl = 0; }
  /// A fresh program arriving in the menus with `selected` as the selected level.
  void enterMenus(int selected) {
    GTSessionManager::_selectedLvl = selected;
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->log().setEcho(false);
    ui = &engine->addSystem(std::make_unique<eng::UiSystem>(*engine));
    engine->buildObjects([](eng::Engine& e) { game::buildMenusScene(e); });
    engine->tick();
  }
  bool active(const char* name) const {
    eng::Object* o = engine->findObjectByPath(name, true);
    return o && o->activeInHierarchy();
  }
  std::string caption() const { return engine->findObjectByPath("EndingCaption", true)->getComponent<eng::UiText>()->text; }
  void tap(const char* name) {
    eng::UiButton* b = ui->findButton(name);
    ASSERT_TRUE(b) << name;
    ASSERT_EQ(ui->tap(*b), "") << name;
    engine->tick();
  }
};

TEST_F(EndingTest, AfterTheLastLevelTheCastTakesABowThenTheThanksCardThenTheMainMenu) {
  enterMenus(20);  // what finishing the twentieth level leaves
  EXPECT_TRUE(active("Ending"));
  EXPECT_FALSE(active("MainMenu")) << "the menu waits for the ending";
  EXPECT_FALSE(active("ThanksCard"));
  EXPECT_EQ(caption(), "Starring you, the new student");
  engine->runFor(5);
  EXPECT_NE(caption(), "Starring you, the new student") << "the names follow the walk along the line";
  EXPECT_FALSE(active("ThanksCard"));
  engine->runFor(4.5);
  EXPECT_TRUE(active("ThanksCard"));
  EXPECT_FALSE(active("MainMenu"));
  tap("EndingContinue");
  EXPECT_FALSE(active("Ending"));
  EXPECT_TRUE(active("MainMenu"));
  EXPECT_TRUE(ui->findButton("PlayBtn"));
}

TEST_F(EndingTest, ATapDuringTheWalkGoesToTheCardAndAnyOtherArrivalHasNoEnding) {
  enterMenus(20);
  engine->runFor(1);
  tap("EndingSkip");
  EXPECT_TRUE(active("ThanksCard"));
  tap("EndingContinue");
  EXPECT_TRUE(active("MainMenu"));

  for (int selected : {0, 19}) {
    SCOPED_TRACE(selected);
    enterMenus(selected);  // a fresh start, or home from the nineteenth level
    EXPECT_FALSE(active("Ending"));
    EXPECT_TRUE(active("MainMenu"));
  }
}

}  // namespace
