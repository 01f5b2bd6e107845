#pragma once
// Ad placements; the name sent to the mediation SDK is the member's name.
#include <cstdint>
#include <string>

enum class PlaceholderName : int32_t {
  NONE = -1,
  MainMenu = 0,
  Level_Start = 1,
  Item_Store = 2,
  Level_Complete = 3,
  Game_Over = 4,
  Settings = 5,
  HomeBtn = 6,
  RetryBtn = 7,
  Pause = 8,
  Location1 = 9,
  Location2 = 10,
  Location3 = 11,
  Location4 = 12,
  MainMenuRewarded = 13,
  LvlSelectionRewarded = 14,
  ItemSelectionRewarded = 15,
  LvlRetryRewarded = 16,
  RewardedLocation1 = 17,
  RewardedLocation2 = 18,
  RewardedLocation3 = 19,
  ZK_Banner = 20,
  Quit = 21,
};

/// The member's name ("Level_Complete"); "" for values outside the enumeration.
std::string placeholderNameText(PlaceholderName p);
