#pragma once
// The player's settings file: settings.ini in the config folder, one `key = value` a
// line, meant to be edited by hand as well as from the settings screen. Every key, its
// range and its default are in docs/settings.md and in the table behind specs().
//
// Reading never fails: a missing file gives the defaults, and a bad value (not a
// number, out of range, a switch other than 0 or 1) gives one warning naming the key
// and the line, and the key's default. Writing keeps every line it does not own
// (comments, blank lines, keys it does not know) where the player put them.
//
// One lives on the engine as a system (install()); what reads a setting asks it, and
// goes with the defaults when there is none (unit tests building a bare engine).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/System.h"

namespace eng {
class Engine;
}

namespace game {

/// One setting of the file.
struct SettingSpec {
  enum class Kind { Whole, Fraction, Switch };
  std::string_view key;
  Kind kind;
  float min, max;
  float fallback;  ///< the default
  float step;      ///< what one press of the settings screen's - or + changes
};

class PlayerSettings : public eng::System {
 public:
  static constexpr const char* kFileName = "settings.ini";
  static constexpr std::string_view kMasterVolume = "volume.master";
  static constexpr std::string_view kMusicVolume = "volume.music";
  static constexpr std::string_view kEffectsVolume = "volume.effects";
  static constexpr std::string_view kMouseSensitivity = "look.mouseSensitivity";
  static constexpr std::string_view kStickSensitivity = "look.stickSensitivity";
  static constexpr std::string_view kInvertVertical = "look.invertVertical";
  static constexpr std::string_view kDriftBack = "camera.driftBack";
  static constexpr std::string_view kGhost = "replay.ghost";

  /// Every key the file knows, in the order a new file lists them.
  static const std::vector<SettingSpec>& specs();
  /// The key's entry, or nullptr for a key the file does not know.
  static const SettingSpec* specOf(std::string_view key);
  /// `value` as the file writes it for `spec`: "50", "1.25", "0".
  static std::string format(const SettingSpec& spec, float value);

  explicit PlayerSettings(eng::Engine& engine);

  /// The engine's settings, read from the config folder the first time (none: defaults, no file).
  static PlayerSettings& install(eng::Engine& engine);
  /// The engine's settings, or nullptr when none was installed.
  static PlayerSettings* of(eng::Engine& engine);

  /// Reads the file at `path` (missing: all defaults, and a new file is written), then applies.
  void open(std::string path);
  /// Takes `text` as the file's contents, warning about bad lines as coming from `where`.
  void read(std::string_view text, std::string_view where);
  /// The value of a known key (its default when never set); asserts on an unknown key.
  float get(std::string_view key) const;
  bool isOn(std::string_view key) const { return get(key) != 0; }
  /// Sets a known key (clamped to its range, a switch to 0 or 1), writes the file at once, applies.
  void set(std::string_view key, float value);
  /// The file as it is written: the lines read, known values brought up to date, missing keys after.
  std::string text() const;
  const std::string& path() const { return path_; }

  /// Hands the values to what they drive: the mixer's volume levels, the look axes' scales.
  void apply();

 private:
  struct Line {
    std::string text;  ///< kept as it was, unless `spec` is set
    const SettingSpec* spec = nullptr;
  };
  size_t indexOf(std::string_view key) const;
  void save();

  eng::Engine& engine_;
  std::string path_;
  std::vector<Line> lines_;
  std::vector<float> values_;  // by index of specs()
};

}  // namespace game
