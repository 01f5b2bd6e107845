#include "game/ui/common/ButtonCode.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

std::optional<int> readButtonCode(const eng::Object& button) {
  const std::string& tag = button.tag();
  int32_t code = 0;
  const char* first = tag.data();
  const char* last = tag.data() + tag.size();
  // from_chars takes no '+', and the authoring convention writes none; a leading blank or a
  // trailing letter is a content mistake we want to hear about, not silently round off.
  auto [end, ec] = std::from_chars(first, last, code);
  if (tag.empty() || ec != std::errc() || end != last) {
    eng::logWarning("Button '" + button.path() + "' has no button code in its tag \"" + tag + "\"; click ignored");
    return std::nullopt;
  }
  return code;
}
