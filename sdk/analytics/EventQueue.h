#pragma once
// The analytics stand-in's durable event queue: one line per event in a file of
// the data folder, each line carrying its own checksum. An append reaches the
// disk before it returns, so an event whose log call returned survives a crash;
// a line torn by a crash mid-write is detected on the next open and dropped
// without touching the lines before it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::analytics {

/// One queued event: a number unique within the queue file (grows by one per event), its name,
/// when it was logged (UTC milliseconds since 1970) and the session (one run of the game) that
/// logged it, and how that run was driven (see runMode). Events read from a queue file written
/// before these were kept have time 0, no session and no mode.
struct QueuedEvent {
  uint64_t id = 0;
  std::string name;
  int64_t timeMs = 0;
  std::string session;
  std::string mode;
};

/// What opening a queue file found.
struct QueueOpenReport {
  /// Events read back from the file.
  size_t recovered = 0;
  /// Lines dropped because they were torn or damaged.
  size_t droppedLines = 0;
  /// Empty unless the file could not be read or repaired.
  std::string error;
};

/// Result of one append.
struct QueueAppendResult {
  /// Oldest events dropped to stay within the capacity (0 almost always).
  size_t droppedOldest = 0;
  /// False when the event could not be written durably; it is then kept in memory only.
  bool durable = true;
  std::string error;
};

class EventQueue {
 public:
  /// `capacity`: most events kept (>= 1).
  explicit EventQueue(size_t capacity);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  /// Reads the queue file at `path` (created when missing) and keeps appending to it. An empty path
  /// keeps the queue in memory only. A damaged or torn line is dropped and the file rewritten.
  [[nodiscard]] QueueOpenReport open(std::string path);
  /// Appends `name` and syncs it to disk before returning.
  [[nodiscard]] QueueAppendResult append(std::string_view name, int64_t timeMs = 0, std::string_view session = {},
                                         std::string_view mode = {});
  /// The oldest `count` events (fewer when the queue is shorter).
  std::vector<QueuedEvent> oldest(size_t count) const;
  /// Removes every event with an id up to `lastId` (an acknowledged batch); false with `error` when
  /// the file could not be rewritten (the events are then gone from memory but may come back).
  [[nodiscard]] bool removeThrough(uint64_t lastId, std::string* error = nullptr);

  size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  size_t capacity() const { return capacity_; }
  const std::string& path() const { return path_; }

  /// The file form of one event, newline included (exposed for tests that forge damage).
  static std::string encodeLine(const QueuedEvent& event);

 private:
  bool rewrite(std::string* error);
  bool reopenForAppend(std::string* error);
  void closeFile();

  size_t capacity_;
  std::string path_;
  int fd_ = -1;
  uint64_t nextId_ = 1;
  std::deque<QueuedEvent> events_;
};

}  // namespace sdk::analytics
