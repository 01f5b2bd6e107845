#include "game/ui/menus/NewGamesIconScript.h"

#include "engine/core/Engine.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/StoreAddress.h"

void NewGamesIconScript::start() {
  // With no icons there is nothing to turn.
  if (NewGameButtons.empty()) return;
  rotating_ = true;
  rotation_ = startCoroutine(rotate());
}

void NewGamesIconScript::onEnable() {
  // Hiding the row (the main menu goes away behind the level selection) ends its
  // timed sequence; without this the icon would stand still for the rest of the visit.
  // Disabling only the component leaves the sequence running, so the old one is
  // stopped first: two would turn the icons twice as fast.
  if (!rotating_) return;
  stopCoroutine(rotation_);
  rotation_ = startCoroutine(rotate());
}

eng::Task NewGamesIconScript::rotate() {
  double stay = kIconSeconds;
  for (;;) {
    co_await eng::WaitForSeconds(stay);
    stay = ChangeNewGameIcons();
  }
}

bool NewGamesIconScript::promotedElsewhere(int index) const {
  if (index < 0 || size_t(index) >= NewGamePackages.size()) return false;
  const std::string promoted = menus::promotedPackage();
  return !promoted.empty() && promoted == NewGamePackages[size_t(index)];
}

double NewGamesIconScript::ChangeNewGameIcons() {
  engine().log().info("ChangeNewGameIcons()");
  if (eng::Object* icon = NewGameButtons[size_t(NewGameIconIndex)].get()) icon->setActive(false);
  const int count = int(NewGameButtons.size());
  NewGameIconIndex = (NewGameIconIndex + 1) % count;
  if (promotedElsewhere(NewGameIconIndex) && count > 1) NewGameIconIndex = (NewGameIconIndex + 1) % count;
  if (eng::Object* icon = NewGameButtons[size_t(NewGameIconIndex)].get()) icon->setActive(true);
  return NewGameIconIndex == 0 ? kFirstIconRepeatSeconds : kIconSeconds;
}

void NewGamesIconScript::update() {
  // The promotion icon turns on its own clock: when it comes round to the game shown here,
  // this corner moves on at once rather than show the same game twice.
  if (NewGameButtons.size() > 1 && promotedElsewhere(NewGameIconIndex)) ChangeNewGameIcons();
}

void NewGamesIconScript::OpenNewGameMarket(const std::string& name) {
  if (eng::Object* popup = newGamePopupPannel.get()) popup->setActive(true);
  packageName = name;
}

void NewGamesIconScript::downloadNow() {
  if (eng::Object* popup = newGamePopupPannel.get()) popup->setActive(false);
  engine().app().openUrl(storeMarketAddress(packageName));
}

void NewGamesIconScript::downloadLater() {
  if (eng::Object* popup = newGamePopupPannel.get()) popup->setActive(false);
}
