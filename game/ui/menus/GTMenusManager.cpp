#include "game/ui/menus/GTMenusManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/ui/common/ButtonCode.h"
#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/MenusBtnsTag.h"
#include "game/ui/menus/StoreAddress.h"

namespace {
void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (auto* obj = o.get()) obj->setActive(active);
}
}  // namespace

// ---- lifecycle

void GTMenusManager::awake() {
  engine().app().setTargetFrameRate(kTargetFrameRate);
  Instance = this;
  menus::showBanner();
}

void GTMenusManager::onEnable() { GTLevelSelection::OnLvlClicked.add(this, &GTMenusManager::GTLevelSelection_OnLvlClicked); }

void GTMenusManager::start() {
  watch_.start();
  // Whatever the last scene left (a paused level sets 0), the menus run at normal speed.
  engine().setTimeScale(1);
  menus::playMenuMusic();
  menus::logEvent("MainMenu_Screen");
  menus::moveIconsTo(ScreeName::MainMenu);
}

void GTMenusManager::onDisable() {
  watch_.stop();
  GTLevelSelection::OnLvlClicked.remove(this, &GTMenusManager::GTLevelSelection_OnLvlClicked);
}

// ---- main menu

void GTMenusManager::menusButtonClick(eng::UiButton& button) {
  menus::clickSound();
  std::optional<int> code = readButtonCode(button.object());
  if (!code) return;
  switch (MenusBtnsTag(*code)) {
    case MenusBtnsTag::SETTINGS:
      menus::logEvent(ZKAnalyticsEvent::SettingsBtn);
      menus::showInterstitial(PlaceholderName::Settings);
      setActive(_settingsScreen, true);
      break;
    case MenusBtnsTag::EXIT:
      menus::logEvent(ZKAnalyticsEvent::ExitBtn);
      menus::showInterstitial(PlaceholderName::Quit);
      setActive(_exitScreen, true);
      break;
    case MenusBtnsTag::LEVELSELECTION:
      // Here the interstitial goes before the event, unlike the other panels.
      menus::hideIcons();
      menus::showInterstitial(PlaceholderName::MainMenu);
      menus::logEvent(ZKAnalyticsEvent::PlayBtn);
      setActive(_levelSelection, true);
      break;
    case MenusBtnsTag::MOREGAMES:
      menus::logEvent(ZKAnalyticsEvent::MoreGamesBtn);
      setActive(_moreGamesPopupScreen, true);
      break;
    case MenusBtnsTag::RATEUS:
      // The store page itself is GoToRateUs, bound to the same button.
      menus::logEvent(ZKAnalyticsEvent::RateUsBtn);
      break;
    case MenusBtnsTag::MAINMENU:
    case MenusBtnsTag::SHOP:
    default:
      break;
  }
}

void GTMenusManager::backToMainMenuFrom(eng::Object& screen) {
  menus::clickSound();
  setActive(_mainmenuScreen, true);
  screen.setActive(false);
  menus::moveIconsTo(ScreeName::MainMenu);
}

void GTMenusManager::exitScreenBtnActions(eng::UiButton& button) {
  menus::clickSound();
  std::optional<int> code = readButtonCode(button.object());
  // Quitting is final: a button without a readable code keeps the program running.
  if (!code) return;
  if (*code == 0) {
    setActive(_exitScreen, false);
    setActive(_mainmenuScreen, true);
  } else {
    engine().app().quit();
  }
}

// ---- store and privacy pages

void GTMenusManager::GoToRateUs() {
  const eng::Application& app = engine().app();
  engine().app().openWebPage(storeWebAddress(app.info(), "/store/apps/details", app.identifier()));
  menus::logEvent(ZKAnalyticsEvent::RateUsYes);
}

void GTMenusManager::PrivacyPolicy() { engine().app().openWebPage(engine().app().info().privacyPage); }

void GTMenusManager::PrivacyAnalytics() { menus::logEvent("Privacy_Policy_Btn_Clicked"); }

void GTMenusManager::PrivacyNoBtn() { menus::logEvent("Privacy_Policy_No_Btn_Clicked"); }

// ---- on to the gameplay scene

void GTMenusManager::GTLevelSelection_OnLvlClicked() {
  menus::stopMusic();
  menus::showInterstitial(PlaceholderName::Level_Start);
  setActive(_LoadingImage, true);
  startCoroutine(LoadScene());
}

eng::Task GTMenusManager::LoadScene() {
  co_await eng::WaitForSeconds(kLoadingIconDelaySeconds);
  setActive(loadingIcon, true);
  co_await eng::WaitForSeconds(kGameplayLoadDelaySeconds);
  // Assets are shared pointers: what only the menus held goes with their objects when
  // the scene is replaced, so nothing is released by hand first.
  // Not awaited: the menus scene goes away with the load anyway.
  engine().loadSceneAsyncAtIndex(kGameplaySceneIndex);
}
