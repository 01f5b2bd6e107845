#pragma once
// Named anchor placements of an interface rectangle inside its parent.
#include <cstdint>

namespace eng {
class RectTransform;
}

enum class AnchorPresets : int32_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
  BottomStretch = 9,
  VertStretchLeft = 10,
  VertStretchRight = 11,
  VertStretchCenter = 12,
  HorStretchTop = 13,
  HorStretchMiddle = 14,
  HorStretchBottom = 15,
  StretchAll = 16,
};

/// Sets the anchors (and, for most point presets, the pivot) of `rect` for `preset`; position
/// and size are left alone. The offsets are accepted for callers written against the older
/// signature and ignored. Values outside the enum change nothing.
void SetAnchor(eng::RectTransform& rect, AnchorPresets preset, int offsetX = 0, int offsetY = 0);
