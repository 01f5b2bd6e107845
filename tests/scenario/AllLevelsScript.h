#pragma once
// The whole game as one script, from a fresh data folder through the real screens: the
// splash, the menus, the level selection, then every level's objective, play by the
// autopilot, the level-complete dialog and its next button (back through the menus for the
// last level). The last level is first lost on purpose to its chasing guard, retried, and won.
#include <string>

namespace scenario {

constexpr int kLevels = 20;
// Game seconds from the objective's OK to the level-complete line: the walk or drive with room
// to spare, plus the 1 s pause or the level's cut-scene.
constexpr double kLevelBound[kLevels] = {15, 25, 30, 30, 40, 20, 25, 35, 30, 35,
                                         30, 45, 35, 30, 30, 35, 35, 40, 40, 45};
// The objective types out at 0.05 s a character (the longest is 121); OK shows after it.
constexpr double kObjectiveSeconds = 7;
constexpr bool isRateUsLevel(int n) { return n == 2 || n == 5 || n == 9 || n == 14; }

inline std::string allLevelsScript() {
  std::string s =
      "frames 1\n"
      "wait 5.2\n"
      "check scene Menus\n"
      "tap PlayBtn\n"
      "wait 1.2\n"
      "tap Level1\n"
      "wait 4.2\n"
      "check scene Gameplay\n"
      "autopilot on\n";
  auto add = [&](const std::string& line) { s += line + "\n"; };
  for (int n = 0; n < kLevels; ++n) {
    const std::string unlocked = std::to_string(n + 1);
    add("check level " + std::to_string(n));
    add("wait " + std::to_string(kObjectiveSeconds));
    if (n == kLevels - 1) {
      // Standing still: the guard comes and catches the player.
      add("autopilot off");
      add("tap ObjectiveOkBtn");
      add("wait 15");
      add("check active LevelFailScreen");
      add("check inactive LevelCompleteScreen");
      add("check pref kKEYMaxUnlockedLvl " + std::to_string(n));
      add("tap FailRetryBtn");
      add("frames 3");
      add("check scene Gameplay");
      add("check level " + std::to_string(n));
      add("autopilot on");
      add("wait " + std::to_string(kObjectiveSeconds));
    }
    add("tap ObjectiveOkBtn");
    add("wait " + std::to_string(kLevelBound[n]));
    add("check active LevelCompleteScreen");
    add("check pref kKEYMaxUnlockedLvl " + unlocked);
    if (isRateUsLevel(n)) {
      add("wait 2");
      add("check active RateUsScreen");
      add("tap NotNowBtn");
    }
    if (n + 2 < kLevels) {
      add("tap NextBtn");
      add("frames 3");
      add("check scene Gameplay");
    } else if (n + 2 == kLevels) {
      // Next after the 19th level leads to the menus; the last level is chosen in the carousel,
      // which opens on it, the next one to play.
      add("tap NextBtn");
      add("frames 3");
      add("check scene Menus");
      add("wait 1");  // the interstitial the button asked for closes itself
      add("tap PlayBtn");
      add("wait 1.2");
      add("check active Level20");
      add("check inactive Level20/Lock");
      add("tap Level20");
      add("wait 4.2");
      add("check scene Gameplay");
    } else {
      add("check inactive NextBtn");
      // Home after the last level: the ending plays before the main menu.
      add("tap CompleteHomeBtn");
      add("frames 3");
      add("check scene Menus");
      add("check active Ending");
      add("check inactive MainMenu");
      add("until active ThanksCard 15");
      add("wait 1");  // the interstitial the button asked for closes itself
      add("tap EndingContinue");
      add("check inactive Ending");
      add("check active MainMenu");
    }
  }
  add("quit");
  return s;
}

}  // namespace scenario
