/*
 * Turns a named placement into anchor and pivot values and writes just those the placement sets,
 * so an absent value leaves the rectangle's own in place.
 */
#include "game/services/crosspromo/AnchorPresets.h"

#include <optional>

#include "engine/ui/RectTransform.h"

namespace {

// Anchors are fractions of the parent, x from left to right and y from bottom to top, as TopLeft
// at {0, 1} shows.
struct AnchorSetting {
  std::optional<eng::Vec2> min, max, pivot;  // nullopt: left as it is
};

AnchorSetting settingFor(AnchorPresets preset) {
  using V = eng::Vec2;
  // Point presets bring the pivot onto the anchor, except BottomCenter, which keeps the pivot the
  // rectangle has; BottomStretch changes nothing. Placements authored so far rely on both.
  switch (preset) {
    case AnchorPresets::TopLeft: return {V{0, 1}, V{0, 1}, V{0, 1}};
    case AnchorPresets::TopCenter: return {V{0.5f, 1}, V{0.5f, 1}, V{0.5f, 1}};
    case AnchorPresets::TopRight: return {V{1, 1}, V{1, 1}, V{1, 1}};
    case AnchorPresets::MiddleLeft: return {V{0, 0.5f}, V{0, 0.5f}, V{0, 0.5f}};
    case AnchorPresets::MiddleCenter: return {V{0.5f, 0.5f}, V{0.5f, 0.5f}, V{0.5f, 0.5f}};
    case AnchorPresets::MiddleRight: return {V{1, 0.5f}, V{1, 0.5f}, V{1, 0.5f}};
    case AnchorPresets::BottomLeft: return {V{0, 0}, V{0, 0}, V{0, 0}};
    case AnchorPresets::BottomCenter: return {V{0.5f, 0}, V{0.5f, 0}, std::nullopt};
    case AnchorPresets::BottomRight: return {V{1, 0}, V{1, 0}, V{1, 0}};
    case AnchorPresets::BottomStretch: return {};
    // Stretch presets set min and max apart on at least one axis: here x is 0 in both and y runs
    // from 0 to 1, which spans the full height of the left edge. The pivot stays the rectangle's
    // own.
    case AnchorPresets::VertStretchLeft: return {V{0, 0}, V{0, 1}, std::nullopt};
    case AnchorPresets::VertStretchRight: return {V{1, 0}, V{1, 1}, std::nullopt};
    case AnchorPresets::VertStretchCenter: return {V{0.5f, 0}, V{0.5f, 1}, std::nullopt};
    case AnchorPresets::HorStretchTop: return {V{0, 1}, V{1, 1}, std::nullopt};
    case AnchorPresets::HorStretchMiddle: return {V{0, 0.5f}, V{1, 0.5f}, std::nullopt};
    case AnchorPresets::HorStretchBottom: return {V{0, 0}, V{1, 0}, std::nullopt};
    case AnchorPresets::StretchAll: return {V{0, 0}, V{1, 1}, std::nullopt};
  }
  // Reached by a value cast from outside the enum; the three empty optionals make SetAnchor write
  // nothing.
  return {};
}

}  // namespace

void SetAnchor(eng::RectTransform& rect, AnchorPresets preset, int /*offsetX*/, int /*offsetY*/) {
  AnchorSetting s = settingFor(preset);
  if (s.min) rect.anchorMin = *s.min;
  if (s.max) rect.anchorMax = *s.max;
  if (s.pivot) rect.pivot = *s.pivot;
}
