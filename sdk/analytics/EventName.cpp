#include "sdk/analytics/EventName.h"

namespace sdk::analytics {

namespace {

/// Length of the well-formed UTF-8 sequence at the start of `s` (shortest form, no surrogates,
/// at most U+10FFFF), or 0.
size_t utf8SequenceLength(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  return n;
}

}  // namespace

std::string fitEventName(std::string_view name) {
  std::string out;
  out.reserve(std::min(name.size(), kMaxEventNameBytes));
  while (!name.empty()) {
    const size_t n = utf8SequenceLength(name);
    std::string_view piece = n ? name.substr(0, n) : std::string_view("\xEF\xBF\xBD");
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (n == 1 && (c < 0x20 || c == 0x7f)) piece = "_";
    if (out.size() + piece.size() > kMaxEventNameBytes) break;
    out += piece;
    name.remove_prefix(n ? n : 1);
  }
  return out;
}

}  // namespace sdk::analytics
