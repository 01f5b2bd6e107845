#include "game/ui/menus/GTMoreGames.h"

#include "engine/core/Engine.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/StoreAddress.h"

void GTMoreGames::moreAppsButtonAction() {
  const eng::AppInfo& info = engine().app().info();
  // The account name has blanks and may have other characters a query cannot carry as they are.
  engine().app().openWebPage(storeWebAddress(info, "/store/apps/developer", info.developerAccount));
  menus::logEvent("More_Games_Yes_Btn_Clicked");
  object().setActive(false);
}
