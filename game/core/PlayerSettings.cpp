/*
 * Keeps the player's settings in step between a hand-editable text file, memory and the running
 * engine. The table in specs() drives everything: values_ runs parallel to it, and parsing,
 * clamping and printing all follow its rows. read() fills the values and remembers the file's
 * lines, text() rebuilds the file from both, and apply() hands the values to audio and input. A
 * change through set() is stored, saved and applied at once.
 */
#include "game/core/PlayerSettings.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"

namespace game {

namespace {

using Kind = SettingSpec::Kind;

// The result is a view into the caller's text, so it lives only as long as that text. Blank input
// gives an empty view.
std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

/// The value `text` gives `spec`, or why it gives none.
bool parseValue(const SettingSpec& spec, std::string_view text, float& out, std::string& why) {
  float v = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character it cannot use, so `at != end` refuses "1.5x". It also
  // accepts "inf" and "nan", which the finite check turns away.
  if (text.empty() || ec != std::errc() || at != end || !std::isfinite(v)) {
    why = "is not a number";
    return false;
  }
  if (spec.kind == Kind::Switch && v != 0 && v != 1) {
    why = "is neither 0 nor 1";
    return false;
  }
  if (spec.kind == Kind::Whole && v != std::floor(v)) {
    why = "is not a whole number";
    return false;
  }
  if (v < spec.min || v > spec.max) {
    why = "is outside " + PlayerSettings::format(spec, spec.min) + " to " + PlayerSettings::format(spec, spec.max);
    return false;
  }
  // `out` is written only on success; a refused text leaves the caller's value alone.
  out = v;
  return true;
}

// Each line must start with '#': read() takes this text as file content, and a line without it
// would be warned about or taken for a setting.
const char* const kNewFileHeader =
    "# School Missions settings: one `key = value` a line. Every key, its range and its default\n"
    "# are listed in the game's docs/settings.md. A bad value is replaced by its default.\n";

}  // namespace

// The row order is the index into values_ and the order in which missing keys are written. The
// table is static, so pointers to its rows, as the remembered lines hold them, stay valid for the
// run.
const std::vector<SettingSpec>& PlayerSettings::specs() {
  static const std::vector<SettingSpec> table = {
      {kMasterVolume, Kind::Whole, 0, 100, 100, 10},
      {kMusicVolume, Kind::Whole, 0, 100, 100, 10},
      {kEffectsVolume, Kind::Whole, 0, 100, 100, 10},
      {kMouseSensitivity, Kind::Fraction, 0.25f, 4, 1, 0.25f},
      {kStickSensitivity, Kind::Fraction, 0.25f, 4, 1, 0.25f},
      {kInvertVertical, Kind::Switch, 0, 1, 0, 1},
      {kDriftBack, Kind::Switch, 0, 1, 1, 1},
      {kGhost, Kind::Switch, 0, 1, 1, 1},
  };
  return table;
}

const SettingSpec* PlayerSettings::specOf(std::string_view key) {
  for (const SettingSpec& s : specs())
    if (s.key == key) return &s;
  return nullptr;
}

std::string PlayerSettings::format(const SettingSpec& spec, float value) {
  if (spec.kind != Kind::Fraction) return std::to_string(int(std::lround(value)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(value));
  std::string s = buf;
  // "1.50" reads as "1.5", "2.00" as "2": what a person would write.
  while (s.back() == '0') s.pop_back();
  // A whole number has lost both decimals by now and ends in the point: "2.00" became "2.".
  if (s.back() == '.') s.pop_back();
  return s;
}

// Gives values_ one entry per table row; read() assigns by index and relies on that size.
PlayerSettings::PlayerSettings(eng::Engine& engine) : engine_(engine) {
  for (const SettingSpec& s : specs()) values_.push_back(s.fallback);
}

PlayerSettings& PlayerSettings::install(eng::Engine& engine) {
  // A second call returns the first instance and does not read the file again.
  if (PlayerSettings* existing = of(engine)) return *existing;
  PlayerSettings& settings = engine.addSystem(std::make_unique<PlayerSettings>(engine));
  const std::string& config = engine.app().folders().config;
  if (!config.empty()) settings.open(config + "/" + kFileName);
  else settings.apply();
  return settings;
}

PlayerSettings* PlayerSettings::of(eng::Engine& engine) { return engine.system<PlayerSettings>(); }

void PlayerSettings::open(std::string path) {
  path_ = std::move(path);
  std::ifstream in(path_, std::ios::binary);
  if (in) {
    std::stringstream s;
    s << in.rdbuf();
    read(s.str(), path_);
  } else {
    // A first start: the player finds every key in the file, at its default, ready to edit.
    read(kNewFileHeader, path_);
    // No line of the header holds a key, so text() appends every setting after it.
    save();
  }
  apply();
}

void PlayerSettings::read(std::string_view text, std::string_view where) {
  lines_.clear();
  // Start from the defaults, so a key the text does not mention does not keep its earlier value.
  for (size_t i = 0; i < specs().size(); ++i) values_[i] = specs()[i].fallback;
  size_t number = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    // Without the npos test, a last line with no newline would wrap to position 0 and be read
    // forever.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++number;
    // The carriage return is dropped because text() ends lines with a newline alone. The rest,
    // indentation included, is kept for writing back.
    Line line{std::string(raw.size() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw)};
    const std::string_view body = trim(raw);
    const size_t eq = body.find('=');
    if (body.empty() || body.front() == '#' || body.front() == ';' || eq == std::string_view::npos) {
      if (!body.empty() && body.front() != '#' && body.front() != ';')
        engine_.log().warning(std::string(where) + " line " + std::to_string(number) + ": no `key = value` in \"" +
                              std::string(body) + "\"; kept as it is");
      lines_.push_back(std::move(line));
      continue;
    }
    const std::string_view key = trim(body.substr(0, eq));
    line.spec = specOf(key);
    if (!line.spec) {  // someone else's key, or a later version's: kept for them
      lines_.push_back(std::move(line));
      continue;
    }
    // The value is everything after the first '=', so a remark behind it, as in "50 # loud", makes
    // it unreadable and the default is used.
    const std::string_view value = trim(body.substr(eq + 1));
    const size_t index = indexOf(key);
    float v = 0;
    std::string why;
    if (parseValue(*line.spec, value, v, why)) {
      values_[index] = v;
    } else {
      // Needed although the defaults were set above: an earlier line with the same key may have
      // changed the value. The last line for a key decides.
      values_[index] = line.spec->fallback;
      engine_.log().warning(std::string(where) + " line " + std::to_string(number) + ": " + std::string(key) + " = \"" +
                            std::string(value) + "\" " + why + "; using the default " +
                            format(*line.spec, line.spec->fallback));
    }
    lines_.push_back(std::move(line));
  }
}

size_t PlayerSettings::indexOf(std::string_view key) const {
  for (size_t i = 0; i < specs().size(); ++i)
    if (specs()[i].key == key) return i;
  // Callers must pass a key from the table. Where asserts are compiled out, an unknown key falls
  // through to the first row.
  assert(!"PlayerSettings: unknown key; add it to the table in specs()");
  return 0;
}

float PlayerSettings::get(std::string_view key) const { return values_[indexOf(key)]; }

void PlayerSettings::set(std::string_view key, float value) {
  const size_t index = indexOf(key);
  const SettingSpec& spec = specs()[index];
  // Unlike read(), which replaces a bad value by the default, this pulls it to the nearest allowed
  // one: 130 for a volume becomes 100, and 54.6 becomes 55.
  value = std::clamp(value, spec.min, spec.max);
  if (spec.kind == Kind::Switch) value = value >= 0.5f ? 1.0f : 0.0f;
  if (spec.kind == Kind::Whole) value = std::round(value);
  values_[index] = value;
  save();
  apply();
}

std::string PlayerSettings::text() const {
  std::string out;
  std::vector<bool> written(specs().size(), false);
  for (const Line& line : lines_) {
    if (line.spec) {
      const size_t index = indexOf(line.spec->key);
      written[index] = true;
      // Known keys are printed afresh from memory, so a refused value in the file is replaced at
      // the next save, and repeated lines for one key all get the same value.
      out += std::string(line.spec->key) + " = " + format(*line.spec, values_[index]) + "\n";
    } else {
      out += line.text + "\n";
    }
  }
  for (size_t i = 0; i < specs().size(); ++i)
    if (!written[i]) out += std::string(specs()[i].key) + " = " + format(specs()[i], values_[i]) + "\n";
  return out;
}

void PlayerSettings::save() {
  // With no config folder there is no path, and settings last only for the run.
  if (path_.empty()) return;
  std::string error;
  if (!eng::writeFileDurably(path_, text(), &error))
    engine_.log().error("Settings: cannot write " + path_ + ": " + error);
}

void PlayerSettings::apply() {
  // Volumes are stored as percentages and passed on as fractions: 70 becomes 0.7. A run without an
  // audio system skips this.
  if (auto* audio = engine_.system<eng::AudioSystem>())
    audio->setLevels({get(kMasterVolume) / 100, get(kMusicVolume) / 100, get(kEffectsVolume) / 100});
  // The pointer (a mouse, or a finger dragged on a touch screen) and the sticks each have their
  // own sensitivity; the keys' fixed look speed and scripted input are left as they are.
  eng::Input& in = engine_.input();
  // Inversion is folded into the sign of the vertical scale: sensitivity 1.5 gives 1.5 on X and
  // -1.5 on Y.
  const float up = isOn(kInvertVertical) ? -1.0f : 1.0f;
  in.setAxisScale("Joystick Move X", eng::InputSource::Mouse, get(kMouseSensitivity));
  in.setAxisScale("Joystick Move Y", eng::InputSource::Mouse, get(kMouseSensitivity) * up);
  in.setAxisScale("Joystick Move X", eng::InputSource::Controller, get(kStickSensitivity));
  in.setAxisScale("Joystick Move Y", eng::InputSource::Controller, get(kStickSensitivity) * up);
}

}  // namespace game
