/*
 * Turns events into single-line JSON objects and hands them to a listener, a file or both. emit()
 * builds each line in the member buffer line_, sending text through appendEscaped() and
 * floating-point values through appendNumber(). With neither output set it returns before doing
 * any work.
 */
#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>

namespace eng {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

// Any earlier file is closed first, so a failed open leaves no file output.
bool Trace::open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

size_t Trace::utf8SequenceAt(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  size_t length = 0;
  // The second byte carries the limits that the lead byte alone cannot: E0 needs at least A0 to
  // exclude overlong forms, while E2 82 AC passes with the default range and gives 3.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) length = 2;
  else if (c == 0xE0) length = 3, low = 0xA0;
  else if (c == 0xED) length = 3, high = 0x9F;  // no surrogates
  else if (c >= 0xE1 && c <= 0xEF) length = 3;
  else if (c == 0xF0) length = 4, low = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) length = 4;
  else if (c == 0xF4) length = 4, high = 0x8F;  // nothing above U+10FFFF
  else return 0;
  if (at + length > s.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

void Trace::appendEscaped(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const size_t n = utf8SequenceAt(s, i);
      if (n == 0) {
        // Only one byte is consumed, and the next is examined afresh. The surrogate bytes ED A0 80
        // thus become three replacement characters.
        out += "\\ufffd";
      } else {
        out.append(s.substr(i, n));
        // The loop's own increment supplies the last step.
        i += n - 1;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

static void appendNumber(std::string& out, double v) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  out += buf;
}

void Trace::emit(std::string_view type, std::initializer_list<TraceField> fields) {
  if (!enabled()) return;
  int64_t frame = 0;
  double time = 0;
  if (clock_) clock_(frame, time);
  line_.clear();
  line_ += "{\"frame\":";
  line_ += std::to_string(frame);
  line_ += ",\"time\":";
  // Rounds to whole microseconds, so 1.23456789 is written as 1.234568.
  appendNumber(line_, std::round(time * 1e6) / 1e6);
  line_ += ",\"type\":";
  appendEscaped(line_, type);
  for (const TraceField& f : fields) {
    line_ += ',';
    appendEscaped(line_, f.key);
    line_ += ':';
    std::visit(
        [&](auto&& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string_view>) appendEscaped(line_, v);
          else if constexpr (std::is_same_v<V, bool>) line_ += v ? "true" : "false";
          else if constexpr (std::is_same_v<V, int64_t>) line_ += std::to_string(v);
          else if constexpr (std::is_same_v<V, TraceTriple>) {
            line_ += '[';
            for (int i = 0; i < 3; ++i) {
              if (i) line_ += ',';
              appendNumber(line_, v.v[i]);
            }
            line_ += ']';
          } else appendNumber(line_, v);
        },
        f.value);
  }
  line_ += '}';
  // The listener gets the line without its line break, which is added for the file alone.
  if (listener_) listener_(line_);
  if (file_) {
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), file_);
    // Flushing each line hands it to the system at once, so lines already emitted survive a crash
    // of the process.
    std::fflush(file_);
  }
}

}  // namespace eng
