#pragma once
// What the scenarios check of a collector's store after the game ran against it: every event the
// game traced is stored exactly once, or still waits in the device's queue for the next start.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "sdk/analytics/Agent.h"
#include "tests/scenario/GameRun.h"
#include "tools/analytics-collector/Event.h"

namespace scenario {

inline std::map<std::string, long> tracedEvents(const std::vector<GameRun>& runs) {
  std::map<std::string, long> counts;
  for (const auto& run : runs)
    for (const auto* e : run.ofType("analytics")) ++counts[e->value("event", "")];
  return counts;
}

/// Uploads to `url` in `run` that got no 2xx answer.
inline int failedUploads(const GameRun& run, const std::string& url) {
  int failed = 0;
  for (const auto* h : run.ofType("http"))
    if (h->value("url", "") == url && h->value("status", 0) / 100 != 2) ++failed;
  return failed;
}

/// At most `leftOnDevice` events may still be queued in `dataDir`: none once the last run quit
/// with its collector answering, as it sends its queue on the way out.
inline void expectEveryTracedEventStoredOnce(const std::vector<GameRun>& runs, const std::vector<collector::Event>& stored,
                                             const std::string& dataDir, size_t leftOnDevice = 0) {
  std::map<std::string, long> storedCounts;
  sdk::analytics::EventQueue queue(100000);
  ASSERT_TRUE(queue.open(dataDir + "/" + sdk::analytics::Agent::kQueueFileName).error.empty());
  EXPECT_LE(queue.size(), leftOnDevice) << "nothing is left on the device once a run has quit against a collector";
  for (const auto& e : queue.oldest(queue.size())) ++storedCounts[e.name];
  std::set<std::string> uids;
  for (const auto& e : stored) {
    ++storedCounts[e.name];
    EXPECT_TRUE(uids.insert(e.uid).second) << "stored twice: " << e.uid;
  }
  const auto traced = tracedEvents(runs);
  ASSERT_FALSE(traced.empty());
  for (const auto& [name, n] : traced) EXPECT_EQ(storedCounts[name], n) << name << " stored as often as traced";
  for (const auto& [name, n] : storedCounts) EXPECT_TRUE(traced.count(name)) << name << " stored, never traced";
}

}  // namespace scenario
