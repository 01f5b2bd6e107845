/*
 * Keeps the sound, music and graphics choices in the engine's stored preferences and makes the
 * panel's images match them. Each button handler logs its press before it writes the preference.
 * The two switches are then redrawn from the stored values, while the quality images are set
 * directly by the quality handlers. ApplyStoredQuality is static, so the stored level can be
 * restored without a panel.
 */
#include "game/ui/menus/GTSettings.h"

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/ui/menus/MenuServices.h"

void GTSettings::onEnable() { UI_Update(); }

void GTSettings::ApplyStoredQuality(eng::Engine& engine) {
  // The choice is stored as 1 and 3, not as the engine's levels.
  switch (engine.prefs().getInt("QualityLevel", 0)) {
    case kLowStoredQuality: engine.app().setQualityLevel(kLowEngineQuality); break;
    case kHighStoredQuality: engine.app().setQualityLevel(kHighEngineQuality); break;
    // A missing key reads as 0, which matches neither 1 nor 3, so the engine keeps its current
    // level.
    default: break;
  }
}

void GTSettings::setLook(const eng::Ref<eng::UiImage>& image, bool on) const {
  // The override keeps the authored sprite underneath.
  if (eng::UiImage* img = image.get()) img->overrideSprite = btnImgList[on ? 0 : 1];
}

void GTSettings::UI_Update() {
  setLook(soundImg, GTConstants::IsSoundOn());
  setLook(musicImg, GTConstants::IsMusicOn());
}

void GTSettings::SoundBtnClick() {
  menus::logEvent("Sound_Btn_Click");
  // The preference holds the mute state, the reverse of the switch: sound that is on now stores 1,
  // sound that is off stores 0.
  engine().prefs().setInt(GTConstants::kKEYISSOUNDMUTE, GTConstants::IsSoundOn() ? 1 : 0);
  // After the switch, so the click is heard only when the effects were just turned on.
  menus::clickSound();
  UI_Update();
}

void GTSettings::MusicBtnClick() {
  menus::logEvent("Music_Btn_Click");
  if (GTConstants::IsMusicOn()) {
    engine().prefs().setInt(GTConstants::kKEYISMUSICMUTE, 1);
    menus::stopMusic();
  } else {
    engine().prefs().setInt(GTConstants::kKEYISMUSICMUTE, 0);
    menus::playMenuMusic();
  }
  menus::clickSound();
  UI_Update();
}

void GTSettings::SetLowQuality() {
  menus::logEvent("Graphics_Quality_Set_Low");
  setLook(lowQuality, true);
  setLook(highQuality, false);
  engine().prefs().setInt("QualityLevel", kLowStoredQuality);
  engine().app().setQualityLevel(kLowEngineQuality);
  menus::clickSound();
}

void GTSettings::SetHighQuality() {
  menus::logEvent("Graphics_Quality_Set_High");
  setLook(highQuality, true);
  setLook(lowQuality, false);
  engine().prefs().setInt("QualityLevel", kHighStoredQuality);
  engine().app().setQualityLevel(kHighEngineQuality);
  menus::clickSound();
}
