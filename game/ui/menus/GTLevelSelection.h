#pragma once
// The level selection carousel: one level button shown at a time, arrows to
// move between them, levels up to the highest unlocked one playable. A chosen
// level becomes the selected level and is reported through OnLvlClicked.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {
class UiButton;
}

class GTLevelSelection : public eng::Component {
 public:
  using ClickAction = eng::EventList<>;

  /// Parent of the level buttons: child i is the button of level index i, tagged with i in decimal,
  /// its first child the lock overlay. Authored locked (not interactable, overlay shown) and hidden.
  eng::Ref<eng::Object> _lvlsBtnsParent;
  /// One entry per level; only the count matters: it is the number of carousel pages.
  std::vector<eng::Ref<eng::Object>> selectedGlowLevel;
  /// The left and right arrows.
  eng::Ref<eng::Object> leftClick;
  eng::Ref<eng::Object> rightClick;
  /// Page (level index) shown.
  int click = 0;
  /// Raised when a level has been chosen, after the selected level was set.
  static inline ClickAction OnLvlClicked;

  /// Scaled seconds after the panel first runs before the main menu behind it is hidden.
  static constexpr double kMainMenuHandOverSeconds = 1;

  /// Reports the chosen level to OnLvlClicked's handlers.
  void NextBtnClick();
  /// Every level button; the button passes itself. A locked (non-interactable) one does nothing.
  void LvlButtonClick(eng::UiButton& button);
  void rightclickedbtn();
  void leftclickedbtn();
  /// Steps the arrows until page `page` (clamped to the pages there are) is shown: a page dot's tap.
  void goToPage(int page);

  void onEnable() override;
  void start() override;

 private:
  void UpdateLevelsUI();
  /// Shows the button of page `click` and hides every other one.
  void showOnlyCurrentPage();
  void updateArrows();
  int lastPage() const { return int(selectedGlowLevel.size()) - 1; }
  eng::Task HideMainMenu();

  eng::Ref<eng::Object> btnRect;
  eng::Ref<eng::UiButton> btn;
  int maXindex = 0;
};
