/*
 * Switches the screens of a gameplay scene: the objective dialog first, then play with its pause
 * and info buttons, then the level complete, failed and rate-us dialogs. Dialogs reach it through
 * class-wide event lists, joined in onEnable and left in onDisable; apart from the objective
 * dialog's OK, their buttons are told apart by the code in their tag. A handler plays the click,
 * then closes its dialog, resumes play or requests another scene. Replay and Next both depend on
 * GTSessionManager::_selectedLvl. Sound, analytics, ads and icons are optional services, skipped
 * when they have no instance.
 */
#include "game/ui/gameplay/GTGamePlayUIManager.h"

#include <optional>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/core/GTSoundManager.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "game/ui/common/ButtonCode.h"
#include "game/ui/gameplay/GTLevelComplete.h"
#include "game/ui/gameplay/GTLevelFail.h"
#include "game/ui/gameplay/GTObjectiveControl.h"
#include "game/ui/gameplay/GTPause.h"
#include "game/ui/gameplay/GTRateUS.h"

namespace {

// ---- steps shared by the handlers; each skips itself when its service is absent

void clickSound() {
  if (auto* s = GTSoundManager::instance_.get()) s->PlayMusic(GTSoundManager::SoundName::BTNClickSFX);
}

void logEvent(const std::string& name) {
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent(name);
}

void interstitial(PlaceholderName placement) {
  if (auto* ads = ZKAdsManager::Instance()) ads->ShowInterstitial(placement);
}

void showIcons(ScreeName screen) {
  if (auto* c = CrossPromoClientController::Instance()) c->ShowIcons(screen);
}

void hideIcons() {
  if (auto* c = CrossPromoClientController::Instance()) c->HideIcons();
}

/// The icons of the loading cover.
void loadingIcons() {
  if (auto* c = CrossPromoClientController::Instance()) {
    c->HideIcons();
    c->ShowIcons(ScreeName::Loading);
  }
}

// An empty reference is skipped, so a screen that is not there does not stop the rest of a
// handler.
void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}

}  // namespace

// ---- lifecycle

void GTGamePlayUIManager::onEnable() {
  // The dialogs' lists last for the whole run while this controller goes with its scene. Each add
  // here needs its matching remove in onDisable, or the list would still name a controller that is
  // gone.
  GTObjectiveControl::OnOKClicked.add(this, &GTGamePlayUIManager::GTObjectiveControl_OnOKClicked);
  GTLevelFail::OnBtnClicked.add(this, &GTGamePlayUIManager::GTLevelFail_OnBtnClicked);
  GTLevelComplete::OnBtnClicked.add(this, &GTGamePlayUIManager::GTLevelComplete_OnBtnClicked);
  GTPause::OnBtnClicked.add(this, &GTGamePlayUIManager::GTPause_OnBtnClicked);
  GTRateUS::OnBtnClicked.add(this, &GTGamePlayUIManager::GTRateUS_OnBtnClicked);
}

void GTGamePlayUIManager::start() {
  watch_.start();
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogFPSEvent();
  setActive(_ObjectiveScreen, true);
}

void GTGamePlayUIManager::onDisable() {
  watch_.stop();
  GTObjectiveControl::OnOKClicked.remove(this, &GTGamePlayUIManager::GTObjectiveControl_OnOKClicked);
  GTLevelFail::OnBtnClicked.remove(this, &GTGamePlayUIManager::GTLevelFail_OnBtnClicked);
  GTLevelComplete::OnBtnClicked.remove(this, &GTGamePlayUIManager::GTLevelComplete_OnBtnClicked);
  GTPause::OnBtnClicked.remove(this, &GTGamePlayUIManager::GTPause_OnBtnClicked);
  GTRateUS::OnBtnClicked.remove(this, &GTGamePlayUIManager::GTRateUS_OnBtnClicked);
}

// ---- banner, icons, time display

void GTGamePlayUIManager::ShowBanner() {
  if (auto* ads = ZKAdsManager::Instance()) ads->showBanner();
}

void GTGamePlayUIManager::HideBanner() {
  if (auto* ads = ZKAdsManager::Instance()) ads->hideBanner();
}

void GTGamePlayUIManager::ShowNativeAds() {
  showIcons(ScreeName::GamePlay);
  ShowBanner();
}

// Takes down the icons only; the banner that ShowNativeAds also asks for is left to HideBanner.
void GTGamePlayUIManager::HideNativeAds() { hideIcons(); }

void GTGamePlayUIManager::updateTimeUI(int timeValue) {
  // The value is written as a plain whole number: 75 shows as "75", not as minutes and seconds.
  if (eng::UiText* t = _timerText.get()) t->text = std::to_string(timeValue);
}

// ---- in-play buttons

void GTGamePlayUIManager::PauseBtnClicked() {
  clickSound();
  interstitial(PlaceholderName::Pause);
  logEvent("Pause_Btn_Clicked");
  setActive(_PauseScreen, true);
  ShowNativeAds();
  // Play stays frozen until the resume branch of GTPause_OnBtnClicked sets the scale back to 1.
  // GTCarEngineSound reads this scale too: at 0 its level falls by 2 per unscaled second, so a
  // full engine sound is gone in half a second.
  engine().setTimeScale(0);
}

void GTGamePlayUIManager::GTInfoButtonClick() {
  logEvent("Info_Btn_Clicked");
  // The info flag, not the panel's own state, picks the half that runs. If other code hid the
  // panel, the next press would only clear the flag and it would take one more to open it.
  if (!info) {
    setActive(infoscreen, true);
    info = true;
    // The objective text goes to the panel's first child and is set again at each opening, so it
    // follows the selected level. Reordering the children would leave the text unset or put it on
    // another label.
    eng::Object* panel = infoscreen.get();
    eng::Object* first = panel ? panel->childAt(0) : nullptr;
    if (eng::UiText* t = first ? first->getComponent<eng::UiText>() : nullptr)
      t->text = GTObjectiveControl::objectiveText(GTSessionManager::_selectedLvl);
  } else {
    setActive(infoscreen, false);
    info = false;
  }
}

// ---- dialogs

void GTGamePlayUIManager::GTObjectiveControl_OnOKClicked() {
  clickSound();
  // Listeners run while the objective dialog is still up and before this handler shows _mainUI, so
  // they cannot count on the play controls being active yet.
  if (!OnStartGame.empty()) OnStartGame.raise();
  setActive(_ObjectiveScreen, false);
  setActive(_mainUI, true);
}

// A dialog button whose tag holds no code is an authoring mistake: readButtonCode names it
// in a warning, and the press is dropped before anything (even the click) happens.

void GTGamePlayUIManager::GTPause_OnBtnClicked(eng::UiButton& button) {
  std::optional<int> code = readButtonCode(button.object());
  if (!code) return;
  clickSound();
  showIcons(ScreeName::GamePlay);
  switch (*code) {
    case 0:
      logEvent("Retry_Btn_clicked");
      interstitial(PlaceholderName::RetryBtn);
      loadingIcons();
      HideNativeAds();
      setActive(_LoadingScreen, true);
      loadGameplay();
      break;
    case 1:
      logEvent("Home_Btn_clicked");
      interstitial(PlaceholderName::HomeBtn);
      loadingIcons();
      HideNativeAds();
      setActive(_LoadingScreen, true);
      loadMenus();
      break;
    // Every code except 0 and 1 resumes play, so a tag of "2" or "-1" does the same.
    default:
      logEvent("Resume_Btn_Clicked");
      if (auto* c = CrossPromoClientController::Instance()) {
        c->HideIcons();
        c->ShowIcons(ScreeName::GamePlay);
      }
      engine().setTimeScale(1);
      ShowBanner();
      // Play goes on without icons on screen.
      HideNativeAds();
      setActive(_PauseScreen, false);
      break;
  }
}

void GTGamePlayUIManager::GTLevelComplete_OnBtnClicked(eng::UiButton& button) {
  std::optional<int> code = readButtonCode(button.object());
  if (!code) return;
  clickSound();
  // The cover goes up before the code is looked at because every branch below leaves the scene.
  // The pause dialog raises it per case instead, since resuming stays here.
  setActive(_LoadingScreen, true);
  loadingIcons();
  switch (*code) {
    case 0:
      interstitial(PlaceholderName::RetryBtn);
      logEvent("Retry_Btn_clicked");
      // The level runner already moved on to the next level; replay means the one just played.
      GTSessionManager::_selectedLvl -= 1;
      // If level 3 was just played, the runner left 4 in _selectedLvl, and 4 - 1 selects 3 again.
      loadGameplay();
      break;
    case 1:
      logEvent("Home_Btn_clicked");
      interstitial(PlaceholderName::HomeBtn);
      loadMenus();
      break;
    default:
      logEvent("Level_Complete_Next_Btn_Clicked");
      interstitial(PlaceholderName::Level_Complete);
      // Next never starts the last level: that one is reached from the level selection only.
      if (GTSessionManager::_selectedLvl != kLastLevelWithNext) {
        // The index was already advanced when the level was completed, so it is used as it stands;
        // adding 1 here would skip a level.
        loadGameplay();
      } else {
        GTSessionManager::_selectedLvl = 0;
        loadMenus();
      }
      break;
  }
  HideNativeAds();
}

void GTGamePlayUIManager::GTLevelFail_OnBtnClicked(eng::UiButton& button) {
  std::optional<int> code = readButtonCode(button.object());
  if (!code) return;
  clickSound();
  setActive(_LoadingScreen, true);
  loadingIcons();
  if (*code == 0) {
    logEvent("Retry_Btn_clicked");
    interstitial(PlaceholderName::RetryBtn);
    // Unlike replay after a completed level, _selectedLvl is left alone here, so a retry keeps the
    // current selection.
    loadGameplay();
  } else {
    // Spelled with a capital C here, unlike the pause and level complete dialogs; no interstitial.
    logEvent("Home_Btn_Clicked");
    loadMenus();
  }
  // The scene change requested above is not awaited, so this still runs in the old scene.
  HideNativeAds();
}

// Code 0 just closes the dialog and 1 also opens the store page; any other code plays the click
// and leaves the dialog open.
void GTGamePlayUIManager::GTRateUS_OnBtnClicked(eng::UiButton& button) {
  std::optional<int> code = readButtonCode(button.object());
  if (!code) return;
  clickSound();
  // The level complete dialog stays up underneath, with the game still frozen.
  if (*code == 0) {
    setActive(_RateUsScreen, false);
  } else if (*code == 1) {
    setActive(_RateUsScreen, false);
    // The market scheme is answered by Android's store app, and the id is this game's own
    // identifier.
    engine().app().openUrl("market://details?id=" + engine().app().identifier());
    if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent(ZKAnalyticsEvent::RateUsYes);
  }
}

// ---- scene changes: asynchronous, not awaited; the next scene sets its own time scale

void GTGamePlayUIManager::loadGameplay() { engine().loadSceneAsyncAtIndex(kGameplaySceneIndex); }

// The menus are found by scene name and gameplay by index, so renaming a scene matters here and
// reordering scenes matters to loadGameplay.
void GTGamePlayUIManager::loadMenus() { engine().loadSceneAsyncByName(GTConstants::SceneNames::MENUS); }
