#pragma once
// The run's trace: one JSON object a line with "frame", "time" and "type" plus
// the event's own fields. Off unless a file is opened.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

/// Three numbers written as a JSON array (a position, a direction).
struct TraceTriple {
  double v[3];
};
using TraceValue = std::variant<std::string_view, double, int64_t, bool, TraceTriple>;
struct TraceField {
  std::string_view key;
  TraceValue value;
  TraceField(std::string_view k, std::string_view v) : key(k), value(v) {}
  TraceField(std::string_view k, const std::string& v) : key(k), value(std::string_view(v)) {}
  TraceField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
  TraceField(std::string_view k, double v) : key(k), value(v) {}
  TraceField(std::string_view k, float v) : key(k), value(double(v)) {}
  TraceField(std::string_view k, int v) : key(k), value(int64_t(v)) {}
  TraceField(std::string_view k, int64_t v) : key(k), value(v) {}
  TraceField(std::string_view k, bool v) : key(k), value(v) {}
  TraceField(std::string_view k, TraceTriple v) : key(k), value(v) {}
};

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  /// Starts writing to `path` (truncates). Returns false with errno set when it cannot be opened.
  [[nodiscard]] bool open(const std::string& path);
  bool enabled() const { return file_ != nullptr || listener_ != nullptr; }
  /// Supplies frame number and time (seconds) for each line.
  void setClock(std::function<void(int64_t& frame, double& time)> clock) { clock_ = std::move(clock); }
  /// Also hands every line to `listener` (tests read the trace this way).
  void setListener(std::function<void(const std::string& line)> listener) { listener_ = std::move(listener); }
  /// Writes one line of the given type with these fields.
  void emit(std::string_view type, std::initializer_list<TraceField> fields = {});
  /// JSON string escaping, shared by other writers. Bytes that are not UTF-8 become U+FFFD, so a
  /// line stays valid JSON whatever a server sent.
  static void appendEscaped(std::string& out, std::string_view s);
  /// Length of the well-formed UTF-8 sequence that starts at `at` (1 to 4), 0 when the bytes there
  /// are not one (stray continuation bytes, overlong forms, surrogates, cut sequences).
  static size_t utf8SequenceAt(std::string_view s, size_t at);

 private:
  std::FILE* file_ = nullptr;
  std::function<void(int64_t&, double&)> clock_;
  std::function<void(const std::string&)> listener_;
  std::string line_;
};

}  // namespace eng
