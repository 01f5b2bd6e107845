/*
 * Paints small vehicle and school pictures from flat shapes, layered back to front, so the order
 * of the fills decides what covers what. Subjects use unit-square coordinates in the canvas's
 * current frame, while the backdrop works in pixels and resets that frame. An icon is therefore
 * built in a fixed order: backdrop, frame, subject, then a mask that trims the corners of
 * everything painted so far. The names accepted by hasSubject and drawSubject are two separate
 * lists that have to agree.
 */
#include "game/art/StoreArt.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace game::art {

namespace {

const Rgba kTyre = hex(0x2B2D3A), kRim = hex(0xD5DAE1), kHub = hex(0x8A93A3);
const Rgba kGlass = hex(0xBFE7FA), kGlassDark = hex(0x7FB8D6), kLamp = hex(0xFFF3B0);
const Rgba kWhite = hex(0xFFFFFF), kSiren = hex(0xE53935), kSirenBlue = hex(0x1E88E5);

// Three discs from the largest to the smallest, each leaving a ring of the one before visible.
void wheel(Canvas& c, float x, float y, float r, Rgba hub = kRim) {
  c.fill(circle(x, y, r), kTyre);
  c.fill(circle(x, y, r * 0.58f), hub);
  c.fill(circle(x, y, r * 0.22f), kHub);
}

// The soft shadow a vehicle casts on the ground under it.
void groundShadow(Canvas& c, float cx, float y, float halfWidth) {
  c.shadow(roundedBox(cx, y, halfWidth, 0.02f, 0.02f), 0, 0, 0.05f * c.scale(), hex(0x000000, 0.35f));
}

// A pane of glass with a light streak across it.
void pane(Canvas& c, const Shape& s) {
  // The gradient runs between the shape's own top and bottom, so small and large panes get the
  // full range of tint.
  c.fill(s, vertical(kGlass, kGlassDark, s.y0, s.y1));
}

void school(Canvas& c) {
  c.fill(roundedBox(0.47f, 0.64f, 0.27f, 0.14f, 0.015f), hex(0xF7E9CC));
  c.fill(polygon({{0.16f, 0.51f}, {0.47f, 0.33f}, {0.78f, 0.51f}}), hex(0x1F6F78));
  c.fill(roundedBox(0.47f, 0.515f, 0.31f, 0.018f, 0.01f), hex(0x17545B));
  c.fill(circle(0.47f, 0.44f, 0.035f), kWhite);
  for (float wx : {0.28f, 0.38f, 0.56f, 0.66f}) c.fill(roundedBox(wx, 0.6f, 0.035f, 0.04f, 0.008f), hex(0x8FD3F4));
  c.fill(roundedBox(0.47f, 0.72f, 0.045f, 0.065f, 0.01f), hex(0xC0703A));
  // The gold star of a mission done, with a darker rim.
  c.fill(star(0.76f, 0.27f, 0.17f, 0.075f), hex(0xD99A00));
  // The same centre with a tip radius of 0.14 over 0.17 leaves a rim 0.03 wide at the points.
  c.fill(star(0.76f, 0.27f, 0.14f, 0.062f), hex(0xFFC83D));
}

// The body ends at y = 0.56 + 0.18 = 0.74, which is also the wheels' centre line, so the wheels
// come last to cover its lower edge.
void bus(Canvas& c, Rgba paint) {
  groundShadow(c, 0.5f, 0.8f, 0.42f);
  c.fill(roundedBox(0.5f, 0.56f, 0.41f, 0.18f, 0.06f), paint);
  c.fill(roundedBox(0.5f, 0.385f, 0.37f, 0.014f, 0.014f), shade(paint, 0.35f));
  c.fill(roundedBox(0.5f, 0.655f, 0.41f, 0.03f, 0.01f), shade(paint, -0.3f));
  // Centres run from 0.18 to 0.64; a pitch of 0.115 less a pane width of 0.09 leaves pillars of
  // 0.025.
  for (int i = 0; i < 5; ++i) pane(c, roundedBox(0.18f + 0.115f * float(i), 0.49f, 0.045f, 0.055f, 0.012f));
  pane(c, roundedBox(0.865f, 0.5f, 0.035f, 0.075f, 0.015f));
  c.fill(roundedBox(0.775f, 0.57f, 0.032f, 0.12f, 0.01f), shade(paint, -0.45f));
  c.fill(circle(0.895f, 0.64f, 0.018f), kLamp);
  c.fill(roundedBox(0.112f, 0.625f, 0.008f, 0.03f, 0.006f), kSiren);
  wheel(c, 0.27f, 0.74f, 0.075f);
  wheel(c, 0.72f, 0.74f, 0.075f);
}

// The body stays near white whatever the paint, which colours just the stripe and the cross.
void ambulance(Canvas& c, Rgba paint) {
  groundShadow(c, 0.52f, 0.8f, 0.4f);
  const Rgba body = hex(0xF6F7FA);
  c.fill(roundedBox(0.43f, 0.55f, 0.3f, 0.19f, 0.035f), body);
  // The cab starts at x = 0.7 while the box behind it reaches 0.73, so the overlap hides the
  // joint.
  c.fill(polygon({{0.7f, 0.4f}, {0.8f, 0.4f}, {0.93f, 0.56f}, {0.93f, 0.72f}, {0.7f, 0.72f}}), body);
  pane(c, polygon({{0.745f, 0.43f}, {0.795f, 0.43f}, {0.885f, 0.55f}, {0.745f, 0.55f}}));
  c.fill(roundedBox(0.55f, 0.63f, 0.38f, 0.022f, 0.01f), paint);
  c.fill(roundedBox(0.4f, 0.5f, 0.085f, 0.028f, 0.006f), paint);
  c.fill(roundedBox(0.4f, 0.5f, 0.028f, 0.085f, 0.006f), paint);
  c.fill(circle(0.47f, 0.345f, 0.06f), hex(0xFF5A5A, 0.25f), 8);
  c.fill(roundedBox(0.44f, 0.345f, 0.03f, 0.02f, 0.008f), kSiren);
  c.fill(roundedBox(0.5f, 0.345f, 0.03f, 0.02f, 0.008f), kSirenBlue);
  c.fill(circle(0.915f, 0.64f, 0.016f), kLamp);
  wheel(c, 0.28f, 0.74f, 0.075f);
  wheel(c, 0.76f, 0.74f, 0.075f);
}

// The wheels differ in size but meet the ground at nearly the same height: 0.66 + 0.17 = 0.83 and
// 0.72 + 0.1 = 0.82. Changing a radius means moving its centre too.
void tractor(Canvas& c, Rgba paint) {
  groundShadow(c, 0.52f, 0.82f, 0.38f);
  const Rgba yellow = hex(0xF2C94C);
  c.fill(roundedBox(0.6f, 0.57f, 0.22f, 0.085f, 0.035f), paint);          // bonnet
  c.fill(roundedBox(0.8f, 0.565f, 0.015f, 0.06f, 0.006f), shade(paint, -0.4f));  // grille
  c.fill(roundedBox(0.36f, 0.47f, 0.15f, 0.17f, 0.03f), shade(paint, -0.15f));   // cab
  pane(c, roundedBox(0.37f, 0.43f, 0.105f, 0.1f, 0.02f));
  c.fill(roundedBox(0.35f, 0.285f, 0.185f, 0.025f, 0.012f), shade(paint, -0.35f));  // roof
  c.fill(roundedBox(0.7f, 0.42f, 0.014f, 0.075f, 0.006f), hex(0x3A3A44));          // exhaust
  c.fill(circle(0.73f, 0.3f, 0.03f), hex(0xFFFFFF, 0.55f), 4);
  c.fill(circle(0.77f, 0.25f, 0.04f), hex(0xFFFFFF, 0.4f), 4);
  wheel(c, 0.33f, 0.66f, 0.17f, yellow);
  wheel(c, 0.77f, 0.72f, 0.1f, yellow);
}

void police(Canvas& c, Rgba paint) {
  groundShadow(c, 0.5f, 0.79f, 0.42f);
  c.fill(polygon({{0.27f, 0.53f}, {0.37f, 0.37f}, {0.65f, 0.37f}, {0.76f, 0.53f}}), paint);
  pane(c, polygon({{0.33f, 0.52f}, {0.4f, 0.405f}, {0.5f, 0.405f}, {0.5f, 0.52f}}));
  pane(c, polygon({{0.53f, 0.52f}, {0.53f, 0.405f}, {0.625f, 0.405f}, {0.695f, 0.52f}}));
  // Painted after the cabin to cover its foot: this top edge is at 0.525, the cabin reaches 0.53
  // and the glass stops at 0.52.
  c.fill(roundedBox(0.5f, 0.615f, 0.415f, 0.09f, 0.05f), paint);
  c.fill(roundedBox(0.5f, 0.615f, 0.15f, 0.055f, 0.015f), kWhite);
  c.fill(roundedBox(0.5f, 0.685f, 0.41f, 0.015f, 0.008f), shade(paint, -0.4f));
  c.fill(circle(0.51f, 0.345f, 0.075f), hex(0x6FA8FF, 0.25f), 8);
  c.fill(roundedBox(0.47f, 0.352f, 0.038f, 0.018f, 0.008f), kSiren);
  c.fill(roundedBox(0.55f, 0.352f, 0.038f, 0.018f, 0.008f), kSirenBlue);
  c.fill(circle(0.9f, 0.585f, 0.018f), kLamp);
  c.fill(roundedBox(0.094f, 0.59f, 0.008f, 0.022f, 0.006f), kSiren);
  wheel(c, 0.27f, 0.7f, 0.075f);
  wheel(c, 0.73f, 0.7f, 0.075f);
}

}  // namespace

// Exact, case-sensitive match. A new subject needs its name here as well as in drawSubject, or
// drawStoreIcon refuses it.
bool hasSubject(const std::string& name) {
  return name == "school" || name == "bus" || name == "ambulance" || name == "tractor" || name == "police";
}

// An unknown name also gets the road, so this cannot be used to test whether a subject exists.
Ground groundOf(const std::string& name) {
  if (name == "school") return Ground::Lawn;
  if (name == "tractor") return Ground::Field;
  return Ground::Road;
}

// The school has fixed colours and ignores `colour`.
bool drawSubject(Canvas& c, const std::string& name, Rgba colour) {
  if (name == "school") school(c);
  else if (name == "bus") bus(c, colour);
  else if (name == "ambulance") ambulance(c, colour);
  else if (name == "tractor") tractor(c, colour);
  else if (name == "police") police(c, colour);
  else return false;
  return true;
}

// `horizon` is in pixels. The frame is left reset, so a caller sets its own frame after this call,
// not before.
void drawBackdrop(Canvas& c, Rgba sky, Ground ground, float horizon) {
  c.resetFrame();
  const float w = float(c.width()), h = float(c.height());
  c.fill(roundedBox(w / 2, h / 2, w / 2, h / 2, 0), vertical(shade(sky, 0.6f), shade(sky, 0.28f), 0, horizon));
  const float u = std::min(w, h);
  // A strip as short as a banner has no room for a sun and clouds beside its text.
  if (w <= 3 * h) {
    // Positions follow each side, but radii follow the shorter one, so the discs keep their
    // proportion to it on a wide canvas.
    c.fill(circle(0.13f * w, 0.24f * h, 0.16f * u), hex(0xFFF6C8, 0.35f), 0.12f * u);
    c.fill(circle(0.13f * w, 0.24f * h, 0.085f * u), hex(0xFFF3B0, 0.95f));
    for (auto [cx, cy, r] : {std::tuple{0.86f, 0.42f, 0.06f}, std::tuple{0.2f, 0.6f, 0.045f}}) {
      const Rgba cloud = hex(0xFFFFFF, 0.85f);
      c.fill(circle(cx * w, cy * h, r * u), cloud, 1.5f);
      c.fill(circle(cx * w - 1.1f * r * u, cy * h + 0.35f * r * u, 0.7f * r * u), cloud, 1.5f);
      c.fill(circle(cx * w + 1.1f * r * u, cy * h + 0.3f * r * u, 0.75f * r * u), cloud, 1.5f);
    }
  }
  // With h = 100 and horizon = 72 the centre is 86 and the half height 14, covering 72 to 100.
  const Shape below = roundedBox(w / 2, (horizon + h) / 2, w / 2, (h - horizon) / 2, 0);
  switch (ground) {
    case Ground::Lawn:
      // A huge disc whose top touches the horizon in the middle makes a gentle hill; at the left
      // and right edges it lies about 0.058 w lower, and sky shows there.
      c.fill(circle(w / 2, horizon + 2.2f * w, 2.2f * w), vertical(hex(0x7ED957), hex(0x3FA34D), horizon, h));
      break;
    case Ground::Field: {
      c.fill(below, vertical(hex(0x9CCC65), hex(0x6A9F3A), horizon, h));
      // Five furrows at sixths of the depth, leaving the horizon and the bottom edge clear.
      for (int i = 1; i < 6; ++i) {
        const float y = horizon + (h - horizon) * float(i) / 6.f;
        c.fill(capsule({0, y}, {w, y}, 0.006f * u + 0.4f), hex(0x4E7F2A, 0.5f));
      }
      break;
    }
    case Ground::Road: {
      c.fill(below, hex(0x6DBE5B));
      // The top 8% of the ground stays grass: with h = 100 and horizon = 72 the road begins at
      // 74.24.
      const float top = horizon + 0.08f * (h - horizon);
      c.fill(roundedBox(w / 2, (top + h) / 2, w / 2, (h - top) / 2, 0), vertical(hex(0x5A606E), hex(0x41454F), top, h));
      c.fill(roundedBox(w / 2, top, w / 2, 0.012f * u + 0.5f, 0), hex(0xD9DCE2));
      const float mid = top + 0.62f * (h - top);
      // Dashes start every 0.16 w from 0.03 w, the seventh at 0.99 w, so the last one runs off the
      // right edge.
      for (float x = 0.03f * w; x < w; x += 0.16f * w)
        c.fill(capsule({x, mid}, {x + 0.07f * w, mid}, 0.008f * u + 0.5f), hex(0xF4F4F4, 0.9f));
      break;
    }
  }
}

bool drawStoreIcon(Canvas& c, const std::string& subject, Rgba colour) {
  if (subject == "school") {
    drawSchoolIcon(c);
    return true;
  }
  // Checked before any painting, so a refused name leaves the canvas untouched.
  if (!hasSubject(subject)) return false;
  const float size = float(c.width());
  drawBackdrop(c, colour, groundOf(subject), 0.72f * size);
  // Lowers the subject by 3% of the size, which puts wheels ending at 0.815 at 0.845, well below
  // the horizon at 0.72.
  c.setFrame(0, 0.03f * size, size);
  drawSubject(c, subject, colour);
  // The mask below is given in pixels, so the unit frame has to go first.
  c.resetFrame();
  c.mask(roundedBox(size / 2, size / 2, 0.47f * size, 0.47f * size, 0.2f * size));
  return true;
}

void drawSchoolIcon(Canvas& c) {
  const float size = float(c.width());
  drawBackdrop(c, hex(0x2E86DE), Ground::Lawn, 0.74f * size);
  c.setFrame(0, 0, size);
  school(c);
  // The unit frame is still set here, so these fractions cut the same rounded square as the pixel
  // mask in drawStoreIcon, with a 3% margin on each side.
  c.mask(roundedBox(0.5f, 0.5f, 0.47f, 0.47f, 0.2f));
}

}  // namespace game::art
