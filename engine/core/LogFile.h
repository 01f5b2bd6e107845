#pragma once
// The log a player can attach to a bug report: school-missions.log in the state folder, with
// the four runs before kept as school-missions.log.1 (the last) to .4, each capped in size, so
// a crash report is still there a few starts later. Every line goes to
// disk as it is written, and a fatal signal appends a short report (the signal and a
// backtrace) before the process ends, so the last lines before a crash are never lost.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace eng {

class LogFile {
 public:
  static constexpr std::string_view kFileName = "school-missions.log";
  static constexpr size_t kDefaultMaxBytes = size_t(4) << 20;
  /// Logs of earlier runs kept beside this run's (.1 to .4): five runs in all.
  static constexpr int kEarlierLogs = 4;

  explicit LogFile(size_t maxBytes = kDefaultMaxBytes) : maxBytes_(maxBytes) {}
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Starts this run's log in `dir`, moving the earlier ones one number on (".1" to ".2", ...,
  /// the oldest dropped) and the last run's to ".1". False, with `error`, when
  /// the file cannot be made; the game then runs without one.
  bool open(const std::string& dir, std::string& error);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  /// Appends "TIME [level] text". Past the size cap one marker line says the rest was cut.
  void write(std::string_view level, std::string_view text);
  /// From now on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) appends its report to this
  /// file and to stderr, then ends the process by the same signal. One file at a time.
  void reportFatalSignals();
  /// One line a crash report adds (the file recording the run being played); empty for none.
  /// Kept in a fixed buffer the signal handler can read; longer notes are cut.
  static void setCrashNote(std::string_view note);

 private:
  void writeRaw(std::string_view bytes);

  std::mutex mutex_;
  int fd_ = -1;
  size_t maxBytes_;
  size_t written_ = 0;
  bool cut_ = false;
  std::string path_;
};

}  // namespace eng
