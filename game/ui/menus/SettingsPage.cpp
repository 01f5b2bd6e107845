/*
 * Shows and edits the player's settings through a list of rows keyed by setting name. A press
 * writes the new value, plays the click and then refreshes every row from the stored settings, so
 * the page keeps no values of its own.
 */
#include "game/ui/menus/SettingsPage.h"

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/core/PlayerSettings.h"
#include "game/ui/menus/MenuServices.h"

using game::PlayerSettings;
using game::SettingSpec;

void SettingsPage::onEnable() { refresh(); }

// An unknown key does nothing, not even click. The new value is the stored one plus or minus the
// spec's step.
void SettingsPage::step(std::string_view key, int direction) {
  const SettingSpec* spec = PlayerSettings::specOf(key);
  if (!spec) return;
  PlayerSettings& settings = PlayerSettings::install(engine());
  settings.set(key, settings.get(key) + float(direction) * spec->step);
  menus::clickSound();
  refresh();
}

void SettingsPage::toggle(std::string_view key) {
  PlayerSettings& settings = PlayerSettings::install(engine());
  settings.set(key, settings.isOn(key) ? 0 : 1);
  menus::clickSound();
  refresh();
}

std::string SettingsPage::shown(std::string_view key) const {
  const SettingSpec* spec = PlayerSettings::specOf(key);
  if (!spec) return {};
  const float v = PlayerSettings::install(engine()).get(key);
  switch (spec->kind) {
    // The unit is only appended, never converted, so a Whole value is already in percent: 80 shows
    // as "80%".
    case SettingSpec::Kind::Whole: return PlayerSettings::format(*spec, v) + "%";
    case SettingSpec::Kind::Fraction: return PlayerSettings::format(*spec, v) + "x";
    case SettingSpec::Kind::Switch: return v != 0 ? "On" : "Off";
  }
  return {};
}

void SettingsPage::refresh() {
  PlayerSettings& settings = PlayerSettings::install(engine());
  for (const Row& row : rows) {
    const SettingSpec* spec = PlayerSettings::specOf(row.key);
    // A row with an unknown key keeps its authored look. Parts a row lacks are skipped, so stepped
    // values and switches share this loop.
    if (!spec) continue;
    const float v = settings.get(row.key);
    if (eng::UiText* t = row.value.get()) t->text = shown(row.key);
    if (eng::UiButton* b = row.less.get()) b->interactable = v > spec->min;
    if (eng::UiButton* b = row.more.get()) b->interactable = v < spec->max;
    if (eng::UiImage* track = row.track.get()) track->overrideSprite = v != 0 ? onLook : offLook;
  }
}
