/*
 * Turns messages into single, bounded log lines and hands each to several sinks. The free
 * functions look up the active engine and use its Log, falling back to stderr when there is none.
 * Either way the text passes through the same escaping step, so stderr, the trace and the log file
 * receive identical wording.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

std::string logSafeText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxLogTextBytes) + 16);
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char escape[8] = {};
    size_t take = 1;
    if (c == '\n') std::snprintf(escape, sizeof escape, "\\n");
    else if (c == '\r') std::snprintf(escape, sizeof escape, "\\r");
    else if (c == '\t') std::snprintf(escape, sizeof escape, "\\t");
    else if (c < 0x20 || c == 0x7f) std::snprintf(escape, sizeof escape, "\\x%02x", c);
    else if (c >= 0x80 && (take = Trace::utf8SequenceAt(text, i)) == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      // The failed lookup left take at 0; without this reset i would stay put and the same byte
      // would be escaped again until the cap.
      take = 1;
    }
    const size_t added = escape[0] ? std::strlen(escape) : take;
    // Tested before appending, so an escape or a UTF-8 sequence is kept whole or dropped whole.
    // The marker below comes on top of the cap.
    if (out.size() + added > kMaxLogTextBytes) break;
    if (escape[0]) out += escape;
    else out.append(text.substr(i, take));
    i += take;
  }
  // Counts source bytes, not escaped ones: 3000 newlines become two characters each, so 2048 fit
  // and the marker reports 952.
  if (i < text.size()) out += "... [" + std::to_string(text.size() - i) + " more bytes cut]";
  return out;
}

void Log::write(LogLevel level, std::string_view text) {
  const std::string safe = logSafeText(text);
  if (echo_) std::fprintf(stderr, "[%s] %s\n", levelName(level), safe.c_str());
  trace_.emit("log", {{"level", levelName(level)}, {"text", safe}});
  if (file_) file_->write(levelName(level), safe);
}

static void writeActive(LogLevel level, std::string_view text) {
  if (Engine* e = Engine::active()) e->log().write(level, text);
  else std::fprintf(stderr, "[%s] %s\n", levelName(level), logSafeText(text).c_str());
}

void logInfo(std::string_view text) { writeActive(LogLevel::Info, text); }
void logWarning(std::string_view text) { writeActive(LogLevel::Warning, text); }
void logError(std::string_view text) { writeActive(LogLevel::Error, text); }

}  // namespace eng
