/*
 * Turns a placement into the text that ZKAdsManager passes to the SDK and writes to the trace, so
 * a changed string here changes the placement name sent out.
 */
#include "game/services/ads/PlaceholderName.h"

std::string placeholderNameText(PlaceholderName p) {
  // There is no default case, which lets a compiler with switch warnings point out an enumerator
  // that has no name yet.
  switch (p) {
    case PlaceholderName::NONE: return "NONE";
    case PlaceholderName::MainMenu: return "MainMenu";
    case PlaceholderName::Level_Start: return "Level_Start";
    case PlaceholderName::Item_Store: return "Item_Store";
    case PlaceholderName::Level_Complete: return "Level_Complete";
    case PlaceholderName::Game_Over: return "Game_Over";
    case PlaceholderName::Settings: return "Settings";
    case PlaceholderName::HomeBtn: return "HomeBtn";
    case PlaceholderName::RetryBtn: return "RetryBtn";
    case PlaceholderName::Pause: return "Pause";
    case PlaceholderName::Location1: return "Location1";
    case PlaceholderName::Location2: return "Location2";
    case PlaceholderName::Location3: return "Location3";
    case PlaceholderName::Location4: return "Location4";
    case PlaceholderName::MainMenuRewarded: return "MainMenuRewarded";
    case PlaceholderName::LvlSelectionRewarded: return "LvlSelectionRewarded";
    case PlaceholderName::ItemSelectionRewarded: return "ItemSelectionRewarded";
    case PlaceholderName::LvlRetryRewarded: return "LvlRetryRewarded";
    case PlaceholderName::RewardedLocation1: return "RewardedLocation1";
    case PlaceholderName::RewardedLocation2: return "RewardedLocation2";
    case PlaceholderName::RewardedLocation3: return "RewardedLocation3";
    case PlaceholderName::ZK_Banner: return "ZK_Banner";
    case PlaceholderName::Quit: return "Quit";
  }
  // Reached only by a number cast to the type without a matching member, such as 22; NONE returns
  // its own text, not an empty one.
  return "";
}
