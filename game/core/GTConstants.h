#pragma once
// Facts the whole game shares: stored-settings keys, object tags, scene names,
// and the two sound switches read from the stored settings.
#include <string>

class GTConstants {
 public:
  /// Stored-settings key: 1 = music muted, 0 (default) = music on.
  static constexpr const char* kKEYISMUSICMUTE = "kKEYISMUSICMUTE";
  /// Stored-settings key: 1 = sound effects muted, 0 (default) = effects on.
  static constexpr const char* kKEYISSOUNDMUTE = "kKEYISSOUNDMUTE";
  /// Stored-settings key: 0-based index of the highest unlocked level (default 0; 20 after the last level).
  static constexpr const char* kKEYMaxUnlockedLvl = "kKEYMaxUnlockedLvl";

  /// Object tag of the player character.
  static constexpr const char* kTagPlayer = "Player";
  /// Object tag of a level's goal trigger.
  static constexpr const char* kTagDestination = "Destination";
  /// Object tag of the trigger where the character gets into the car.
  static constexpr const char* kTagCarPoint = "CarPoint";
  /// Object tag of the trigger where the car hands back to the character.
  static constexpr const char* kTagPlayerPoint = "PlayerPoint";
  /// Object tag of the best run's ghost: no footsteps, and already see-through.
  static constexpr const char* kTagGhost = "Ghost";

  /// Names of the scenes of the build list, in build order (the gameplay scene is at index 2).
  class SceneNames {
   public:
    static inline const std::string SPLASH = "Splash";
    static inline const std::string MENUS = "Menus";
    static inline const std::string GAMEPLAY = "Gameplay";
  };

  /// Highest level index "kKEYMaxUnlockedLvl" may hold: every one of the 20 levels completed.
  static constexpr int kMaxUnlockedLvlLimit = 20;
  /// The stored highest unlocked level index (default 0), held to 0..kMaxUnlockedLvlLimit with one
  /// warning line when the stored value lies outside: a damaged or edited -1 would lock every
  /// level, and 25 would open the level carousel on no level at all. 0 with no engine running.
  static int MaxUnlockedLvl();

  /// True unless effects are muted in the stored settings (also true with no engine running).
  static bool IsSoundOn();
  /// True unless music is muted in the stored settings (also true with no engine running).
  static bool IsMusicOn();
};
