// Scripts as a tester may mistype them: the parser must never crash, and every number it lets
// through must fit the type the runner hands it to.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<app::Script> s = app::parseScript(text, "fuzz.script", error);
  if (!s) {
    if (error.rfind("fuzz.script:", 0) != 0) std::abort();
    return 0;
  }
  for (const app::ScriptCommand& c : s->commands) {
    if (!std::isfinite(c.number) || !std::isfinite(c.number2)) std::abort();
    const bool whole = c.verb == "frames" ||
                       (c.verb == "check" && (c.args[0] == "pref" || c.args[0] == "level"));
    if (whole && (c.number != std::floor(c.number) || c.number < INT_MIN || c.number > INT_MAX)) std::abort();
  }
  return 0;
}
