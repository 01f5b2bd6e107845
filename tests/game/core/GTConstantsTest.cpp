// The shared facts: stored-settings keys and their fresh-install defaults, the
// mute switches, tags, scene names and the per-level tables.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "game/core/GTConstants.h"
#include "game/core/GTGameEconomy.h"
#include "game/core/GTSessionManager.h"

namespace {

// Reads the mute switches and the class-wide level choice with no engine and then with a fresh
// one, flips the stored keys and reads the switches back, and compares fixed texts and tables with
// literal values. The getters take no engine argument, so they answer from whichever engine is
// running, and from the defaults when there is none. Each test that touches settings builds its
// own engine, which keeps one test's switches out of the next. The zero for the selected level is
// class-wide state, so it holds only while nothing earlier in the process has chosen a level.
TEST(GTConstantsTest, FreshInstallHasSoundAndMusicOnAndOnlyLevelZero) {
  EXPECT_TRUE(GTConstants::IsSoundOn()) << "no engine running reads as a fresh install";
  EXPECT_TRUE(GTConstants::IsMusicOn());
  eng::Engine engine;
  EXPECT_TRUE(GTConstants::IsSoundOn());
  EXPECT_TRUE(GTConstants::IsMusicOn());
  EXPECT_EQ(engine.prefs().getInt(GTConstants::kKEYMaxUnlockedLvl, 0), 0);
  EXPECT_EQ(GTSessionManager::_selectedLvl, 0);
}

TEST(GTConstantsTest, SwitchesFollowTheirOwnStoredKeyAtOnce) {
  eng::Engine engine;
  engine.log().setEcho(false);
  eng::Prefs& prefs = engine.prefs();
  // The settings panel's toggle: writes 1 when on, else 0.
  auto toggleSound = [&] { prefs.setInt(GTConstants::kKEYISSOUNDMUTE, GTConstants::IsSoundOn() ? 1 : 0); };
  // The key stores mute, not sound: sound is on, so this writes 1 and the getter turns false. The
  // second call finds sound off and writes 0, which turns it on again.
  toggleSound();
  EXPECT_FALSE(GTConstants::IsSoundOn());
  EXPECT_TRUE(GTConstants::IsMusicOn()) << "the music switch is a separate key";
  toggleSound();
  EXPECT_TRUE(GTConstants::IsSoundOn());
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs.getInt(GTConstants::kKEYISSOUNDMUTE, -1), 0);

  prefs.setInt(GTConstants::kKEYISMUSICMUTE, 1);
  EXPECT_FALSE(GTConstants::IsMusicOn());
  EXPECT_TRUE(GTConstants::IsSoundOn());
}

TEST(GTConstantsTest, KeysTagsAndScenesKeepTheirExactTexts) {
  // Stored data and authored tags depend on these texts.
  const std::pair<std::string, std::string> cases[] = {
      {GTConstants::kKEYISMUSICMUTE, "kKEYISMUSICMUTE"},
      {GTConstants::kKEYISSOUNDMUTE, "kKEYISSOUNDMUTE"},
      {GTConstants::kKEYMaxUnlockedLvl, "kKEYMaxUnlockedLvl"},
      {GTConstants::kTagPlayer, "Player"},
      {GTConstants::kTagDestination, "Destination"},
      {GTConstants::kTagCarPoint, "CarPoint"},
      {GTConstants::kTagPlayerPoint, "PlayerPoint"},
      {GTConstants::SceneNames::SPLASH, "Splash"},
      {GTConstants::SceneNames::MENUS, "Menus"},
      {GTConstants::SceneNames::GAMEPLAY, "Gameplay"},
  };
  // Both sides are std::string, so this compares the characters and not the addresses of the
  // constants.
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(GTGameEconomyTest, TablesHaveTheirSizesAndTexts) {
  // An assertion, not an expectation, because the indexing below needs the full size.
  ASSERT_EQ(GTGameEconomy::ObjectiveTextsArr.size(), 20u);
  EXPECT_EQ(GTGameEconomy::ObjectiveTextsArr[1], "Its Class Time, Go To Your Classroom");
  EXPECT_EQ(GTGameEconomy::ObjectiveTextsArr[3],
            "You Have A Visitor Waiting At the Main Gate, Let`s Go And Greet Her WARMLY");
  EXPECT_EQ(GTGameEconomy::ObjectiveTextsArr[12], " You Are feeling Hungry, Visit CAFETERIA and Have LUNCH")
      << "the leading blank is part of the text";
  for (std::string_view text : GTGameEconomy::ObjectiveTextsArr) {
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), ' ');
  }

  // One entry more than the objective texts, so index 20 is valid here but not in that table.
  ASSERT_EQ(GTGameEconomy::LevelsTimeArr.size(), 21u);
  EXPECT_EQ(GTGameEconomy::LevelsTimeArr[3], 200);
  EXPECT_EQ(GTGameEconomy::LevelsTimeArr[20], 300);
}

}  // namespace
