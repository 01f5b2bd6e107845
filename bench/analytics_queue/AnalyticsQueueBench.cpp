// What keeping analytics events durably costs. An append to the event queue is
// measured next to its floor, a bare write + fdatasync of the same bytes on the
// same disk; the in-memory queue shows what the bookkeeping alone costs. Reopening
// a full queue (10,000 events, checksums checked) is what a launch pays.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "sdk/analytics/EventQueue.h"

namespace {

std::string scratchPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))).string();
}

void BM_QueueAppendDurable(benchmark::State& state) {
  std::string path = scratchPath("bench-queue");
  std::filesystem::remove(path);
  sdk::analytics::EventQueue q(1000000);
  (void)q.open(path);
  for (auto _ : state) benchmark::DoNotOptimize(q.append("level_12_complete"));
  std::filesystem::remove(path);
}
BENCHMARK(BM_QueueAppendDurable)->Unit(benchmark::kMicrosecond);

// Baseline: the same line written and synced with nothing around it.
void BM_BareWriteAndSync(benchmark::State& state) {
  std::string path = scratchPath("bench-raw");
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC, 0644);
  std::string line = sdk::analytics::EventQueue::encodeLine({1, "level_12_complete", 0, {}, {}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::fdatasync(fd);
  }
  ::close(fd);
  std::filesystem::remove(path);
}
BENCHMARK(BM_BareWriteAndSync)->Unit(benchmark::kMicrosecond);

void BM_QueueAppendInMemory(benchmark::State& state) {
  sdk::analytics::EventQueue q(1000000);
  (void)q.open("");
  for (auto _ : state) benchmark::DoNotOptimize(q.append("level_12_complete"));
}
BENCHMARK(BM_QueueAppendInMemory)->Unit(benchmark::kMicrosecond);

void BM_QueueReopenFull(benchmark::State& state) {
  std::string path = scratchPath("bench-reopen");
  std::filesystem::remove(path);
  {
    sdk::analytics::EventQueue q(10000);
    (void)q.open("");
    std::string contents;
    for (uint64_t i = 1; i <= 10000; ++i) contents += sdk::analytics::EventQueue::encodeLine({i, "GameLaunch_x", 0, {}, {}});
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, contents.data(), contents.size()));
    ::close(fd);
  }
  for (auto _ : state) {
    sdk::analytics::EventQueue q(10000);
    benchmark::DoNotOptimize(q.open(path));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_QueueReopenFull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
