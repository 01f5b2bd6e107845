#pragma once
// Screen-space layout of an interface object inside its parent's rectangle.
// Canvas units have their origin at the bottom-left, y up; anchors are fractions
// of the parent's rectangle, the pivot a fraction of the object's own.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiDraw.h"

namespace eng {

/// A rectangle in canvas units (origin bottom-left, y up).
struct CanvasRect {
  float xMin = 0, yMin = 0, width = 0, height = 0;
  float xMax() const { return xMin + width; }
  float yMax() const { return yMin + height; }
  Vec2 center() const { return {xMin + width / 2, yMin + height / 2}; }
  bool contains(Vec2 p) const { return p.x >= xMin && p.x < xMax() && p.y >= yMin && p.y < yMax(); }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  /// Pivot position relative to the anchors' reference point, canvas units.
  Vec2 anchoredPosition;
  /// Size added to the anchors' span (for point anchors: the size), canvas units.
  Vec2 sizeDelta{100, 100};
  /// Scale about the pivot, also applied to children.
  Vec2 scale{1, 1};

  /// Point anchors at `anchor` with this size and position.
  void setPoint(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivotAt = {0.5f, 0.5f});
  /// Stretch over the parent with insets (left, bottom, right, top) in canvas units.
  void setStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  /// Own rectangle in the parent's unscaled space, before the parent's scale.
  CanvasRect localRect(const CanvasRect& parent) const;
  /// Rectangle on the canvas, with every ancestor's layout and scale applied.
  CanvasRect canvasRect() const;
  /// Rectangle in screen pixels (top-left origin) for a screen of this size.
  ScreenRect screenRect(int screenWidth, int screenHeight) const;
};

}  // namespace eng
