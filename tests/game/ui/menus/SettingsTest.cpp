/*
 * Checks that the sound, music and quality buttons of the settings screen keep four things in
 * step: the stored preference, the sprite showing the state, the engine or audio effect, and the
 * reported analytics event. Each test opens the menus and then the settings screen, and a
 * preference that must be visible on opening is written before both. The button handlers are
 * called directly on the settings object, so no tap or hit test is involved.
 */
#include "game/ui/menus/GTSettings.h"

#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "tests/game/ui/menus/MenusFixture.h"

namespace {

class SettingsTest : public menustest::MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    withSound();
    withAnalytics();
  }
  // The tick gives the newly activated screen one frame to run before a test reads its sprites or
  // calls its handlers.
  void openSettings() {
    settingsScreen->setActive(true);
    engine.tick();
  }
  // A null result means that no override was set, which is how untouched quality buttons are
  // recognised.
  const eng::TexturePtr& look(const eng::Ref<eng::UiImage>& img) const { return img->overrideSprite; }
};

TEST_F(SettingsTest, OpeningShowsTheStoredSwitchStatesAndLeavesTheQualityLooksAlone) {
  // A stored 1 means muted, so sound must show offLook, while music, not stored by this test, must
  // show onLook.
  engine.prefs().setInt("kKEYISSOUNDMUTE", 1);
  openMenus();
  openSettings();
  EXPECT_EQ(look(settings->soundImg), offLook);
  EXPECT_EQ(look(settings->musicImg), onLook);
  EXPECT_EQ(look(settings->lowQuality), nullptr);
  EXPECT_EQ(look(settings->highQuality), nullptr);
}

TEST_F(SettingsTest, SoundSwitchFlipsTheStoredStateAndClicksOnlyWhenTurnedOn) {
  openMenus();
  openSettings();
  size_t clicks = timesPlayed("BTNClickSFX");
  settings->SoundBtnClick();
  EXPECT_EQ(engine.prefs().getInt("kKEYISSOUNDMUTE"), 1);
  EXPECT_EQ(timesPlayed("BTNClickSFX"), clicks) << "switched off: no click";
  EXPECT_EQ(look(settings->soundImg), offLook);
  settings->SoundBtnClick();
  EXPECT_EQ(engine.prefs().getInt("kKEYISSOUNDMUTE"), 0);
  EXPECT_EQ(timesPlayed("BTNClickSFX"), clicks + 1) << "switched on: the click is heard";
  EXPECT_EQ(look(settings->soundImg), onLook);
  EXPECT_EQ(analyticsEvents().back(), "Sound_Btn_Click");
}

TEST_F(SettingsTest, MusicSwitchStopsAndRestartsTheMenuMusicAtOnce) {
  openMenus();
  ASSERT_TRUE(musicPlaying()) << "the menus start their music";
  openSettings();
  settings->MusicBtnClick();
  EXPECT_EQ(engine.prefs().getInt("kKEYISMUSICMUTE"), 1);
  EXPECT_FALSE(musicPlaying());
  EXPECT_EQ(look(settings->musicImg), offLook);
  // Counted after the music has stopped, so the one extra start can only come from the second
  // click.
  size_t starts = timesPlayed("MMMusic");
  settings->MusicBtnClick();
  EXPECT_EQ(engine.prefs().getInt("kKEYISMUSICMUTE"), 0);
  EXPECT_TRUE(musicPlaying());
  EXPECT_EQ(timesPlayed("MMMusic"), starts + 1);
  EXPECT_EQ(look(settings->musicImg), onLook);
  EXPECT_EQ(analyticsEvents().back(), "Music_Btn_Click");
}

TEST_F(SettingsTest, QualityChoiceStoresOneOrThreeAndSetsEngineLevelZeroOrTwo) {
  openMenus();
  openSettings();
  struct Case {
    bool lowChosen;
    int stored, engineLevel;
    const char* reported;
  };
  // Low comes again after High so that the sprites are also checked switching back.
  const Case cases[] = {
      {true, 1, 0, "Graphics_Quality_Set_Low"},
      {false, 3, 2, "Graphics_Quality_Set_High"},
      {true, 1, 0, "Graphics_Quality_Set_Low"},
  };
  for (const Case& c : cases) {
    if (c.lowChosen) settings->SetLowQuality();
    else settings->SetHighQuality();
    // The fallback -1 matches no case, so a choice that was never stored fails here.
    EXPECT_EQ(engine.prefs().getInt("QualityLevel", -1), c.stored);
    EXPECT_EQ(engine.app().qualityLevel(), c.engineLevel);
    EXPECT_EQ(look(settings->lowQuality), c.lowChosen ? onLook : offLook);
    EXPECT_EQ(look(settings->highQuality), c.lowChosen ? offLook : onLook);
    EXPECT_EQ(analyticsEvents().back(), c.reported);
  }
}

}  // namespace
