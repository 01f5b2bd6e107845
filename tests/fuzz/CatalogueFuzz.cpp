// Catalogues as a hostile server may answer: nothing but well-formed package names may come
// out, since they go into picture addresses and store links.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/crosspromo/CrossPromotionServerController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> skipped;
  for (std::string_view group : {"Group1", "Group2", ""}) {
    std::optional<std::vector<std::string>> packages =
        CrossPromotionServerController::readCatalogue(body, group, skipped);
    if (!packages) return 0;
    for (const std::string& p : *packages)
      if (!CrossPromotionServerController::isWellFormedPackageName(p)) std::abort();
  }
  for (const std::string& s : skipped)
    if (s.size() > 100 || s.find('\n') != std::string::npos) std::abort();
  return 0;
}
