#pragma once
// The console log: information, warning and error lines to stderr and the trace.
#include <string_view>

namespace eng {

class LogFile;
class Trace;

enum class LogLevel { Info, Warning, Error };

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
