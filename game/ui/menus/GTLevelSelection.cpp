#include "game/ui/menus/GTLevelSelection.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/ui/common/ButtonCode.h"
#include "game/ui/menus/GTMenusManager.h"
#include "game/ui/menus/MenuServices.h"

void GTLevelSelection::onEnable() {
  menus::hideIcons();
  UpdateLevelsUI();
}

void GTLevelSelection::start() { startCoroutine(HideMainMenu()); }

eng::Task GTLevelSelection::HideMainMenu() {
  co_await eng::WaitForSeconds(kMainMenuHandOverSeconds);
  if (GTMenusManager* m = GTMenusManager::Instance.get())
    if (eng::Object* main = m->_mainmenuScreen.get()) main->setActive(false);
}

// ---- refresh

void GTLevelSelection::UpdateLevelsUI() {
  maXindex = GTConstants::MaxUnlockedLvl();
  // Open on the level there is to play next: the highest unlocked one, or the last level once
  // every level is done. Opening on the one just finished made a returning player step right
  // every time, and read as if the finished level still waited.
  click = std::clamp(maXindex, 0, std::max(0, lastPage()));
  updateArrows();
  eng::Object* parent = _lvlsBtnsParent.get();
  if (!parent) return;
  for (int i = 0; i <= maXindex && i < int(parent->childCount()); ++i) {
    btnRect = parent->childAt(size_t(i));
    btn = btnRect->getComponent<eng::UiButton>();
    if (eng::UiButton* b = btn.get()) b->interactable = true;
    if (eng::Object* lock = btnRect->childAt(0)) lock->setActive(false);
  }
  // Every page, locked ones included: a locked level left on screen at the last
  // visit would otherwise stay up next to the opening page.
  showOnlyCurrentPage();
}

void GTLevelSelection::updateArrows() {
  if (eng::Object* l = leftClick.get()) l->setActive(click > 0);
  if (eng::Object* r = rightClick.get()) r->setActive(click < lastPage());
}

void GTLevelSelection::showOnlyCurrentPage() {
  eng::Object* parent = _lvlsBtnsParent.get();
  if (!parent) return;
  for (size_t i = 0; i < parent->childCount(); ++i) parent->childAt(i)->setActive(int(i) == click);
}

// ---- arrows

void GTLevelSelection::rightclickedbtn() {
  if (click < lastPage()) {
    ++click;
    if (eng::Object* l = leftClick.get()) l->setActive(true);
  }
  if (click >= lastPage())
    if (eng::Object* r = rightClick.get()) r->setActive(false);
  showOnlyCurrentPage();
}

void GTLevelSelection::goToPage(int page) {
  page = std::clamp(page, 0, std::max(0, lastPage()));
  while (click < page) rightclickedbtn();
  while (click > page) leftclickedbtn();
}

void GTLevelSelection::leftclickedbtn() {
  if (click > 0) {
    --click;
    if (eng::Object* r = rightClick.get()) r->setActive(true);
  }
  if (click == 0)
    if (eng::Object* l = leftClick.get()) l->setActive(false);
  showOnlyCurrentPage();
}

// ---- choosing a level

void GTLevelSelection::LvlButtonClick(eng::UiButton& button) {
  if (!button.interactable) return;
  std::optional<int> level = readButtonCode(button.object());
  if (!level) return;
  GTSessionManager::_selectedLvl = *level;
  NextBtnClick();
  menus::logEvent("Level_Selected");
}

void GTLevelSelection::NextBtnClick() {
  if (OnLvlClicked.empty()) return;
  OnLvlClicked.raise();
  // The icon waits at its loading-screen place while the gameplay scene is prepared.
  menus::showIcons(ScreeName::Loading);
}
