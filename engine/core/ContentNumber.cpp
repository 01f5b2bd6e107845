/*
 * Reads numbers from content, putting a usable value in place of one that is absent, mistyped or
 * out of range, and adding a warning in the last two cases.
 */
#include "engine/core/ContentNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Json.h"

namespace eng {

namespace {

std::string shortNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

double heldToRange(double v, double lo, double hi, const std::string& place, std::vector<std::string>& warnings) {
  // NaN fails both comparisons and so goes on to the warning; an infinity is clamped to the nearer
  // end.
  if (v >= lo && v <= hi) return v;
  // NaN never comes from JSON text, but a sum of read values can be one; it takes the bottom.
  const double held = std::isnan(v) ? lo : std::clamp(v, lo, hi);
  warnings.push_back(place + ": " + shortNumber(v) + " is outside " + shortNumber(lo) + ".." + shortNumber(hi) +
                     "; " + shortNumber(held) + " used");
  return held;
}

double contentNumber(const Json& object, std::string_view key, double fallback, double lo, double hi,
                     const std::string& where, std::vector<std::string>& warnings) {
  // The fallback is returned as given, without being held to lo..hi, so callers choose one that
  // already suits them.
  if (!object.contains(key)) return fallback;
  const std::string place = where + "." + std::string(key);
  const Json value = object.member(key);
  if (!value.isNumber()) {
    warnings.push_back(place + ": not a number; " + shortNumber(fallback) + " used");
    return fallback;
  }
  return heldToRange(value.asNumber(), lo, hi, place, warnings);
}

}  // namespace eng
