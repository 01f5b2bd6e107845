#pragma once
// The gameplay scene's interface controller: shows the objective when the scene
// starts, starts the level when it is confirmed, and acts on the buttons of the
// level dialogs (pause and resume, retry, home, next level, rate the game). It
// offers the level runner the banner, the cross-promotion icons and the time
// display, and watches the network connection while the scene is up.
//
// Every call into a service (sound, analytics, ads, cross-promotion) is made only
// when that service's instance exists at that moment; a missing one skips that step.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/ui/common/ConnectionWatch.h"

namespace eng {
class UiButton;
class UiText;
}  // namespace eng

class GTGamePlayUIManager : public eng::Component {
 public:
  /// Event list of the confirmed objective (no arguments).
  using StartGame = eng::EventList<>;
  /// Raised when the objective is confirmed; the level runner adds itself when enabled.
  static inline StartGame OnStartGame;

  /// Build index of the gameplay scene (retry, replay and next load it by index).
  static constexpr int kGameplaySceneIndex = 2;
  /// Level index whose Next button returns to the menus instead of starting a level.
  static constexpr int kLastLevelWithNext = 19;

  /// The objective dialog (GTObjectiveControl).
  eng::Ref<eng::Object> _ObjectiveScreen;
  /// The pause dialog (GTPause).
  eng::Ref<eng::Object> _PauseScreen;
  /// The level failed dialog (GTLevelFail); shown by the level runner.
  eng::Ref<eng::Object> _LevelFailScreen;
  /// The level complete dialog (GTLevelComplete); shown by the level runner.
  eng::Ref<eng::Object> _LevelCompltScreen;
  /// The rate-us dialog (GTRateUS); shown by the level runner over the level complete dialog.
  eng::Ref<eng::Object> _RateUsScreen;
  /// Full-screen cover while the next scene loads; it shows no progress.
  eng::Ref<eng::Object> _LoadingScreen;
  /// The in-play display; shown when the objective is confirmed, hidden by the level runner at the end.
  eng::Ref<eng::Object> _mainUI;
  /// The info panel; its first child carries the text that receives the objective.
  eng::Ref<eng::Object> infoscreen;
  /// The time display.
  eng::Ref<eng::UiText> _timerText;
  /// Whether the info panel is open.
  bool info = false;

  GTGamePlayUIManager() : watch_(*this) {}

  // ---- for the level runner and the in-play display's buttons
  void ShowBanner();
  void HideBanner();
  /// Shows the gameplay icons, then the banner.
  void ShowNativeAds();
  /// Hides the icons; the banner stays as it is.
  void HideNativeAds();
  /// Shows `timeValue` as plain decimal seconds on the time display.
  void updateTimeUI(int timeValue);
  /// Bound to the in-play pause button.
  void PauseBtnClicked();
  /// Bound to the in-play info button: opens and closes the info panel on alternate presses.
  void GTInfoButtonClick();

  // ---- handlers of the dialogs' event lists
  void GTObjectiveControl_OnOKClicked();
  void GTLevelFail_OnBtnClicked(eng::UiButton& button);
  void GTLevelComplete_OnBtnClicked(eng::UiButton& button);
  void GTPause_OnBtnClicked(eng::UiButton& button);
  void GTRateUS_OnBtnClicked(eng::UiButton& button);

  /// The connection watch of this scene.
  const ConnectionWatch& connectionWatch() const { return watch_; }

  void onEnable() override;
  void start() override;
  void onDisable() override;

 private:
  void loadGameplay();
  void loadMenus();

  ConnectionWatch watch_;
};
