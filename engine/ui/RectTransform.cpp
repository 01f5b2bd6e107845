/*
 * Resolves anchors, pivots and scales into rectangles, first on the canvas and then in screen
 * pixels. resolve climbs to a root and comes back down, handing each child its parent's unscaled
 * rectangle plus the accumulated scale and offset. Layout reads the screen size from Canvas
 * statics, so screenRect swaps in the requested size for the duration of the call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace eng {

void RectTransform::setPoint(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotAt) {
  anchorMin = anchorMax = anchor;
  sizeDelta = size;
  anchoredPosition = position;
  pivot = pivotAt;
}

// Negative size deltas shrink the anchor span, and the offset recentres it. Left 10 and right 30
// in a parent 200 wide give width 160 and pivot x 90, so the left edge lands at 10.
void RectTransform::setStretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(bottom + top)};
  anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
}

CanvasRect RectTransform::localRect(const CanvasRect& p) const {
  float minX = p.xMin + anchorMin.x * p.width, maxX = p.xMin + anchorMax.x * p.width;
  float minY = p.yMin + anchorMin.y * p.height, maxY = p.yMin + anchorMax.y * p.height;
  float w = (maxX - minX) + sizeDelta.x, h = (maxY - minY) + sizeDelta.y;
  float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

namespace {
// Maps an object's unscaled layout space onto the canvas.
struct Affine {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 v) const { return {v.x * sx + tx, v.y * sy + ty}; }
};

struct Resolved {
  CanvasRect unscaled;  // in the parent's layout space
  Affine toCanvas;      // this object's layout space -> canvas
  CanvasRect onCanvas;
};

Resolved resolve(const Object& o) {
  const Object* parent = o.parent();
  const RectTransform* rt = o.getComponent<RectTransform>();
  const Canvas* canvas = o.getComponent<Canvas>();
  // Recursion ends here. A canvas takes its own rectangle even when it has a parent, ignoring any
  // RectTransform beside it.
  if (canvas || !rt || !parent || (!parent->getComponent<RectTransform>() && !parent->getComponent<Canvas>())) {
    CanvasRect r = canvas ? canvas->rect() : CanvasRect{0, 0, float(Canvas::screenWidth), float(Canvas::screenHeight)};
    if (!canvas && rt && !parent) r = rt->localRect(r);
    return {r, {}, r};
  }
  Resolved p = resolve(*parent);
  // Children lay out in the parent's unscaled rectangle, then the parent's map applies.
  CanvasRect lu = rt->localRect(p.unscaled);
  Vec2 pv{lu.xMin + rt->pivot.x * lu.width, lu.yMin + rt->pivot.y * lu.height};
  // The offset pv - pv * scale keeps the pivot fixed: with pivot 100 and scale 0.5 the offset is
  // 50, so 100 maps to 100 and 120 to 110.
  Affine own{rt->scale.x, rt->scale.y, pv.x - pv.x * rt->scale.x, pv.y - pv.y * rt->scale.y};
  // Applies this object's scale first, then the parent's map; the order matters for the offsets.
  Affine m{p.toCanvas.sx * own.sx, p.toCanvas.sy * own.sy, p.toCanvas.sx * own.tx + p.toCanvas.tx,
           p.toCanvas.sy * own.ty + p.toCanvas.ty};
  Vec2 a = m.apply({lu.xMin, lu.yMin}), b = m.apply({lu.xMax(), lu.yMax()});
  // A negative scale swaps the corners, so sorting them keeps width and height positive.
  CanvasRect on{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  return {lu, m, on};
}

const Canvas* canvasOf(const Object& o) {
  for (const Object* c = &o; c; c = c->parent())
    if (auto* cv = c->getComponent<Canvas>()) return cv;
  return nullptr;
}
}  // namespace

CanvasRect RectTransform::canvasRect() const { return resolve(object()).onCanvas; }

ScreenRect RectTransform::screenRect(int screenWidth, int screenHeight) const {
  const Canvas* cv = canvasOf(object());
  float sf = cv ? cv->scaleFactor(screenWidth, screenHeight) : 1.0f;
  int savedW = Canvas::screenWidth, savedH = Canvas::screenHeight;
  Canvas::screenWidth = screenWidth;
  Canvas::screenHeight = screenHeight;
  CanvasRect r = canvasRect();
  Canvas::screenWidth = savedW;
  Canvas::screenHeight = savedH;
  // Flips y: the top edge on screen is the canvas yMax measured down from the screen's height.
  return {r.xMin * sf, float(screenHeight) - r.yMax() * sf, r.width * sf, r.height * sf};
}

}  // namespace eng
