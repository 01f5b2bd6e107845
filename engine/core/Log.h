#pragma once
// The console log: information, warning and error lines to stderr and the trace.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class LogFile;
class Trace;

enum class LogLevel { Info, Warning, Error };

/// Longest text of one log line, bytes. Lines carry text from outside (a server's body, a
/// status line), and one line must never become megabytes of stderr and trace.
inline constexpr size_t kMaxLogTextBytes = 4096;

/// `text` made safe for one log line: control characters and bytes that are not UTF-8 are
/// written as escapes (`\n`, `\x1b`), so outside text can neither forge a line of its own nor
/// break a reader; past kMaxLogTextBytes it is cut, and a marker says how many bytes were left out.
/// The start of the line, where every message has its prefix and wording, is always kept.
std::string logSafeText(std::string_view text);

class Log {
 public:
  explicit Log(Trace& trace) : trace_(trace) {}
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);
  /// Whether lines are echoed to stderr (on by default).
  void setEcho(bool echo) { echo_ = echo; }
  /// Lines also go to this file (not owned; null for none).
  void setFile(LogFile* file) { file_ = file; }

 private:
  Trace& trace_;
  bool echo_ = true;
  LogFile* file_ = nullptr;
};

/// Writes to the active engine's log, or to stderr when no engine runs.
void logInfo(std::string_view text);
void logWarning(std::string_view text);
void logError(std::string_view text);

}  // namespace eng
