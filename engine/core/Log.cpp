#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/LogFile.h"
#include "engine/core/Trace.h"

namespace eng {

static const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  if (echo_) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
  trace_.emit("log", {{"level", levelName(level)}, {"text", text}});
  if (file_) file_->write(levelName(level), text);
}

static void writeActive(LogLevel level, std::string_view text) {
  if (Engine* e = Engine::active()) e->log().write(level, text);
  else std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
}

void logInfo(std::string_view text) { writeActive(LogLevel::Info, text); }
void logWarning(std::string_view text) { writeActive(LogLevel::Warning, text); }
void logError(std::string_view text) { writeActive(LogLevel::Error, text); }

}  // namespace eng
