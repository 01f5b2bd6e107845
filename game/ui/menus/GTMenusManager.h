#pragma once
// The menus scene's controller: menu music, banner and icons on arrival, the
// main menu's buttons and the panels they open, quitting, the store and privacy
// pages, and the hand-over to the gameplay scene once a level has been chosen.
// It watches the network connection while the scene is up.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/ui/common/ConnectionWatch.h"

namespace eng {
class UiButton;
}

class GTMenusManager : public eng::Component {
 public:
  /// The menus scene's controller, set when it is created; empty once its scene is gone.
  static inline eng::Ref<GTMenusManager> Instance;

  /// The main menu; sub-screens open on top of it.
  eng::Ref<eng::Object> _mainmenuScreen;
  /// The settings panel (GTSettings).
  eng::Ref<eng::Object> _settingsScreen;
  /// The quit confirmation panel.
  eng::Ref<eng::Object> _exitScreen;
  /// The level selection panel (GTLevelSelection).
  eng::Ref<eng::Object> _levelSelection;
  /// The more-games popup (GTMoreGames).
  eng::Ref<eng::Object> _moreGamesPopupScreen;
  /// Full-screen cover while the gameplay scene is prepared; it shows no progress.
  eng::Ref<eng::Object> _LoadingImage;
  /// Icon shown on the cover 1 s after it went up.
  eng::Ref<eng::Object> loadingIcon;

  /// Frames per second asked of the engine when the menus open.
  static constexpr int kTargetFrameRate = 60;
  /// Build index of the gameplay scene.
  static constexpr int kGameplaySceneIndex = 2;
  /// Scaled seconds from the cover going up to the icon on it.
  static constexpr double kLoadingIconDelaySeconds = 1;
  /// Scaled seconds from the icon to the start of the gameplay load (4 s after the choice in all).
  static constexpr double kGameplayLoadDelaySeconds = 3;

  /// Every main-menu button; the button passes itself and its tag holds a MenusBtnsTag code.
  void menusButtonClick(eng::UiButton& button);
  /// The back button of a sub-screen, with that sub-screen.
  void backToMainMenuFrom(eng::Object& screen);
  /// The quit confirmation's buttons: code 0 stays, any other code quits the application.
  void exitScreenBtnActions(eng::UiButton& button);
  /// Opens this game's page on the store's web site.
  void GoToRateUs();
  /// Opens the privacy policy page.
  void PrivacyPolicy();
  /// Reports that the privacy notice's policy button was pressed.
  void PrivacyAnalytics();
  /// Reports that the privacy notice was declined.
  void PrivacyNoBtn();

  void awake() override;
  void onEnable() override;
  void start() override;
  void onDisable() override;

  /// The connection watch of this scene (its alert and whether it keeps probing).
  const ConnectionWatch& connectionWatch() const { return watch_; }

 private:
  void GTLevelSelection_OnLvlClicked();
  eng::Task LoadScene();

  ConnectionWatch watch_{*this};
};
