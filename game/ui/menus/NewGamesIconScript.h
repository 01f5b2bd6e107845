#pragma once
// A row of icons of other games, one shown at a time in rotation, and a small
// download popup that opens the tapped game's store page.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

class NewGamesIconScript : public eng::Component {
 public:
  /// The download popup.
  eng::Ref<eng::Object> newGamePopupPannel;
  /// One icon per promoted game; the first shown and the others hidden at authoring time.
  std::vector<eng::Ref<eng::Object>> NewGameButtons;
  /// Store identifier of each icon's game, in the order of NewGameButtons: an icon whose game
  /// the cross-promotion icon shows at the same moment is passed over, so the two corners of
  /// the menu never advertise the same game.
  std::vector<std::string> NewGamePackages;

  /// Scaled seconds each icon stays up, and the first icon on every turn after the first.
  static constexpr double kIconSeconds = 9;
  static constexpr double kFirstIconRepeatSeconds = 15;

  /// Each game icon, with that game's store identifier: opens the download popup.
  void OpenNewGameMarket(const std::string& packageName);
  /// Hides the popup and opens the store page of the game tapped last.
  void downloadNow();
  void downloadLater();

  /// Index of the icon shown.
  int shownIconIndex() const { return NewGameIconIndex; }

  void start() override;
  void onEnable() override;
  void update() override;

 private:
  eng::Task rotate();
  /// Hides the icon shown, shows the next one (wrapping) and returns the seconds it stays.
  double ChangeNewGameIcons();
  /// Whether icon `index` shows the game the cross-promotion icon shows now.
  bool promotedElsewhere(int index) const;

  int NewGameIconIndex = 0;
  std::string packageName;
  bool rotating_ = false;
  /// The rotation's timed sequence, so a restart replaces it.
  eng::CoroutineId rotation_ = 0;
};
