#pragma once
// One analytics event as the game's analytics agent uploads it, and as the collector stores it.
#include <cstdint>
#include <string>

namespace collector {

struct Event {
  /// Unique over all installs: the install id, "-", the install's own event counter.
  std::string uid;
  std::string install;
  /// One run of the game; empty for events queued by game versions that did not send it.
  std::string session;
  std::string name;
  /// When the event was logged, UTC milliseconds since 1970 (0 when the game did not say).
  int64_t timeMs = 0;
  std::string version;
  std::string platform;
  /// How the run was driven: "played", "scripted" or "headless"; empty for events of game
  /// versions that did not say, which the report counts as "unknown".
  std::string mode;
};

}  // namespace collector
