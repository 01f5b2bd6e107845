#pragma once
// Stepping through a text one character at a time for the typing effects.
#include <cstddef>
#include <string_view>

/// Length in bytes of the character that starts at `at` (a UTF-8 sequence is one character).
inline size_t characterLength(std::string_view text, size_t at) {
  size_t n = 1;
  while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}
