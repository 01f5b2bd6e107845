// Any text through the JSON reader: it must never crash, and what it accepts must write back
// as text that reads again to the same document.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::JsonParseResult first = eng::Json::parse(text);
  if (!first.ok()) return 0;
  const std::string written = first.value.dump();
  eng::JsonParseResult again = eng::Json::parse(written);
  if (!again.ok() || again.value.dump() != written) std::abort();
  return 0;
}
