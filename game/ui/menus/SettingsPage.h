#pragma once
// The second page of the settings: the volume levels and how the view turns, each
// changed a step at a time with - and + buttons or flipped with a switch, and written to
// the player's settings file on every press. It reads and writes PlayerSettings only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace eng {
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class SettingsPage : public eng::Component {
 public:
  /// One setting on the page: a stepped value (value, less, more) or a switch (track).
  struct Row {
    std::string key;
    eng::Ref<eng::UiText> value;
    eng::Ref<eng::UiButton> less, more;
    eng::Ref<eng::UiImage> track;
  };
  std::vector<Row> rows;
  /// The look of a switch's track when on and when off.
  eng::TexturePtr onLook, offLook;

  /// Moves `key` one step down (-1) or up (+1), within its range.
  void step(std::string_view key, int direction);
  /// Flips the switch `key`.
  void toggle(std::string_view key);
  /// What the page shows for `key` now ("80%", "1.5x", "On").
  std::string shown(std::string_view key) const;

  void onEnable() override;

 private:
  /// Shows every row as the settings hold it; a - or + at the end of its range cannot be pressed.
  void refresh();
};
