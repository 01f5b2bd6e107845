// Configuration documents as a broken or hostile server may answer: reading one and its
// switches must never crash.
#include <cstdint>
#include <string_view>

#include "game/services/config/ZKAnalyticsServerController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<ZKAnalyticsDocument> doc = ZKAnalyticsServerController::parseDocument(text);
  if (doc) {
    if (doc->AnalyticsEnabled) (void)ZKAnalyticsServerController::readBool(*doc->AnalyticsEnabled);
    if (doc->DebugMode) (void)ZKAnalyticsServerController::readBool(*doc->DebugMode);
  }
  (void)ZKAnalyticsServerController::readBool(text);
  return 0;
}
