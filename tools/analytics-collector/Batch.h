#pragma once
// Reading an upload batch: {"apiKey": text, "events": [{"uid", "install", "session", "name",
// "time", "version", "platform", ...}, ...]}. Everything is checked before anything is stored,
// so a bad batch changes nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/analytics-collector/Event.h"

namespace collector {

/// Limits of one batch; the game sends 50 events of a few dozen bytes each.
inline constexpr size_t kMaxBatchBytes = size_t(1) << 20;
inline constexpr size_t kMaxBatchEvents = 1000;
inline constexpr size_t kMaxNameBytes = 200;
inline constexpr size_t kMaxIdBytes = 80;
inline constexpr size_t kMaxLabelBytes = 64;

struct BatchResult {
  std::vector<Event> events;
  /// Empty when the batch is good; otherwise why it was refused.
  std::string error;
};

/// Parses and checks a batch body.
BatchResult parseBatch(std::string_view body);

}  // namespace collector
