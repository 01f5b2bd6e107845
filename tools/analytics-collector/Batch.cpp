/*
 * Turns the body of an upload into a list of events, or into one message saying why the whole
 * batch is refused. Checks run from cheap to detailed: size, JSON syntax, outer shape, event
 * count, then each event in turn. The first failure ends the work, and the message names the event
 * by its zero-based index where one is at fault. Events gather in a local list that reaches the
 * result only after the last one passes, so a refused batch carries none.
 */
#include "tools/analytics-collector/Batch.h"

#include <nlohmann/json.hpp>

namespace collector {

namespace {

using nlohmann::json;

// Ids are what the game makes: letters, digits, '-' and '_'.
bool isIdText(std::string_view s) {
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
  return true;
}

// Text without control characters (the parser has already refused invalid UTF-8).
bool isPlainText(std::string_view s) {
  // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
  // count as control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Reads string field `key` of event `e` into `out`; false with `error` naming the event and field.
bool readText(const json& e, const char* key, size_t index, size_t minBytes, size_t maxBytes, bool idText,
              std::string& out, std::string& error) {
  const std::string where = "event " + std::to_string(index) + ": \"" + key + "\"";
  auto it = e.find(key);
  if (it == e.end()) {
    // A minimum of 0 marks an optional field: when absent it reads as empty text, the same as when
    // sent empty.
    if (minBytes == 0) return out.clear(), true;
    error = where + " is missing";
    return false;
  }
  if (!it->is_string()) {
    error = where + " is not text";
    return false;
  }
  const auto& s = it->get_ref<const std::string&>();
  // Lengths are in bytes, not characters, so accented letters use up the limit faster.
  if (s.size() < minBytes || s.size() > maxBytes) {
    error = where + " has " + std::to_string(s.size()) + " bytes, not " + std::to_string(minBytes) + " to " +
            std::to_string(maxBytes);
    return false;
  }
  if (idText ? !isIdText(s) : !isPlainText(s)) {
    error = where + (idText ? " holds characters an id does not" : " holds control characters");
    return false;
  }
  out = s;
  return true;
}

}  // namespace

BatchResult parseBatch(std::string_view body) {
  BatchResult r;
  // Checked before parsing, so an oversized body costs no parser work or memory.
  if (body.size() > kMaxBatchBytes) {
    r.error = "batch of " + std::to_string(body.size()) + " bytes is over the limit of " + std::to_string(kMaxBatchBytes);
    return r;
  }
  json doc = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    r.error = "batch is not JSON (or not UTF-8)";
    return r;
  }
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
    r.error = "batch is not an object with an \"events\" array";
    return r;
  }
  const json& events = doc["events"];
  if (events.empty() || events.size() > kMaxBatchEvents) {
    r.error = "batch has " + std::to_string(events.size()) + " events, not 1 to " + std::to_string(kMaxBatchEvents);
    return r;
  }
  std::vector<Event> out;
  out.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    const json& e = events[i];
    if (!e.is_object()) {
      r.error = "event " + std::to_string(i) + " is not an object";
      return r;
    }
    Event ev;
    if (!readText(e, "uid", i, 3, kMaxIdBytes, true, ev.uid, r.error) ||
        !readText(e, "install", i, 1, kMaxLabelBytes, true, ev.install, r.error) ||
        !readText(e, "session", i, 0, kMaxLabelBytes, true, ev.session, r.error) ||
        !readText(e, "name", i, 1, kMaxNameBytes, false, ev.name, r.error) ||
        !readText(e, "version", i, 0, kMaxLabelBytes, false, ev.version, r.error) ||
        !readText(e, "platform", i, 0, kMaxLabelBytes, false, ev.platform, r.error) ||
        !readText(e, "mode", i, 0, kMaxLabelBytes, true, ev.mode, r.error))
      return r;
    // Needs both fields already read. With install "a1", uid "a1-7" passes and "a17" does not.
    if (!ev.uid.starts_with(ev.install + "-")) {
      r.error = "event " + std::to_string(i) + ": \"uid\" does not belong to its install";
      return r;
    }
    auto t = e.find("time");
    // An integer above the int64 range turns negative in the conversion and is refused here too;
    // 5.0 is refused as a floating-point number.
    if (t == e.end() || !t->is_number_integer() || t->get<int64_t>() < 0) {
      r.error = "event " + std::to_string(i) + ": \"time\" is not a whole number of milliseconds";
      return r;
    }
    ev.timeMs = t->get<int64_t>();
    out.push_back(std::move(ev));
  }
  r.events = std::move(out);
  return r;
}

}  // namespace collector
