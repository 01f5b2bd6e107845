/*
 * Draws each icon as a signed distance field: small primitives return a distance, and min/max
 * operators merge, subtract or intersect them into one value per point. iconDistance picks the
 * recipe for an icon, and iconTexture samples it at every pixel centre to fill the alpha channel.
 * Finished textures stay in a static array behind a mutex, so an icon is drawn once and later
 * calls share the same pointer.
 */
#include "engine/ui/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace eng {

namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

struct P {
  float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
float dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float len(P a) { return std::sqrt(dot(a, a)); }

// Distance functions in the icon's 128-unit box, y down; negative inside.
float circle(P p, P c, float r) { return len(p - c) - r; }
// The corner radius is taken out of `half` first and added back at the end, so rounding never
// enlarges the box: half {13, 40} with r 6 still spans 26 by 80. Keep r no larger than the smaller
// half extent.
float box(P p, P c, P half, float r) {
  P q{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
  P m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// Projects p onto the line and clamps to its ends, giving a bar with round caps. The two ends must
// differ, or the division is 0/0.
float segment(P p, P a, P b, float halfWidth) {
  P pa = p - a, ba = b - a;
  float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return len({pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
}
// Tracks the smallest squared distance to an edge and takes one root at the end. The sign flips
// for each edge crossed by a ray from p, so either winding works. Needs at least one vertex, and
// neighbouring vertices must differ.
float polygon(P p, const std::vector<P>& v) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    P e = v[j] - v[i], w = p - v[i];
    float h = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    P b{w.x - e.x * h, w.y - e.y * h};
    d = std::min(d, dot(b, b));
    // One end is compared with >= and the other with <, so a vertex level with p counts for one of
    // its two edges rather than both.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
float ring(P p, P c, float r, float halfWidth) { return std::abs(len(p - c) - r) - halfWidth; }
float unite(float a, float b) { return std::min(a, b); }
// Subtracts b by intersecting a with b's outside. The sign stays right, though away from the
// outline the value may be less than the true distance.
float cut(float a, float b) { return std::max(a, -b); }
float both(float a, float b) { return std::max(a, b); }

// Keeps the part of a shape right of `c` within `halfAngle` of the horizontal (sound waves).
float wedge(P p, P c, float halfAngle) {
  P d = p - c;
  // Dividing by sqrt(1 + k * k) turns the height above the sloped side into a perpendicular
  // distance.
  float k = std::tan(halfAngle);
  return std::max((std::abs(d.y) - d.x * k) / std::sqrt(1 + k * k), -d.x);
}

float speaker(P p) {
  return unite(box(p, {30, 64}, {12, 16}, 4), polygon(p, {{34, 48}, {62, 24}, {62, 104}, {34, 80}}));
}

float note(P p) {
  float heads = unite(circle(p, {40, 92}, 15), circle(p, {88, 82}, 15));
  float stems = unite(box(p, {51, 60}, {4.5f, 32}, 2), box(p, {99, 50}, {4.5f, 32}, 2));
  float beam = polygon(p, {{47, 24}, {103, 12}, {103, 32}, {47, 44}});
  return unite(heads, unite(stems, beam));
}

float star(P p, P c, float outer, float inner) {
  std::vector<P> pts;
  for (int i = 0; i < 10; ++i) {
    // Starts at -90 degrees, which is straight up with y down, and steps 36 degrees, so even
    // points are tips and odd ones notches.
    float a = -kPi / 2 + float(i) * kPi / 5;
    float r = i % 2 ? inner : outer;
    pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return polygon(p, pts) - 3;  // rounded points
}

}  // namespace

float iconDistance(UiIcon icon, float x, float y) {
  const P p{x, y};
  switch (icon) {
    case UiIcon::Pause: return unite(box(p, {44, 64}, {13, 40}, 6), box(p, {84, 64}, {13, 40}, 6));
    case UiIcon::Play: return polygon(p, {{40, 26}, {102, 64}, {40, 102}}) - 6;
    case UiIcon::Info:
      return cut(circle(p, {64, 64}, 54), unite(circle(p, {64, 38}, 9), box(p, {64, 80}, {7.5f, 24}, 5)));
    case UiIcon::Gear: {
      // A huge start value is neutral for unite, which takes the minimum.
      float teeth = 1e9f;
      for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4;
        teeth = unite(teeth, segment(p, {64, 64}, {64 + std::cos(a) * 50, 64 + std::sin(a) * 50}, 9));
      }
      // The hole is cut last because the spokes all run through the centre and would fill it
      // again.
      return cut(unite(circle(p, {64, 64}, 40), teeth), circle(p, {64, 64}, 16));
    }
    case UiIcon::SoundOn: {
      // Full rings covering radii 19 to 29 and 37 to 47; the wedge then keeps only the arcs facing
      // right.
      float waves = unite(ring(p, {58, 64}, 24, 5), ring(p, {58, 64}, 42, 5));
      return unite(speaker(p), both(waves, wedge(p, {58, 64}, 0.8f)));
    }
    case UiIcon::SoundOff:
      return unite(speaker(p), unite(segment(p, {78, 46}, {112, 82}, 6), segment(p, {112, 46}, {78, 82}, 6)));
    case UiIcon::MusicOn: return note(p);
    case UiIcon::MusicOff:
      // The note loses a band of half width 13 before the bar of half width 6 goes in, leaving a 7
      // unit gap on either side of the slash.
      return unite(cut(note(p), segment(p, {14, 14}, {114, 114}, 13)), segment(p, {14, 14}, {114, 114}, 6));
    case UiIcon::Lock: {
      // p.y - 60 is negative above y = 60, so only the upper part of the ring survives; the two
      // square feet carry it down into the body.
      float shackle = both(ring(p, {64, 50}, 26, 8), p.y - 60);
      shackle = unite(shackle, unite(box(p, {38, 58}, {8, 6}, 0), box(p, {90, 58}, {8, 6}, 0)));
      float body = box(p, {64, 84}, {40, 32}, 10);
      float hole = unite(circle(p, {64, 78}, 9), box(p, {64, 92}, {4.5f, 12}, 3));
      return unite(shackle, cut(body, hole));
    }
    case UiIcon::Star: return star(p, {64, 68}, 58, 25);
    case UiIcon::ArrowLeft: return unite(segment(p, {80, 24}, {40, 64}, 11), segment(p, {40, 64}, {80, 104}, 11));
    case UiIcon::ArrowRight: return unite(segment(p, {48, 24}, {88, 64}, 11), segment(p, {88, 64}, {48, 104}, 11));
    case UiIcon::Check: return unite(segment(p, {24, 66}, {52, 94}, 11), segment(p, {52, 94}, {104, 36}, 11));
    case UiIcon::Close: return unite(segment(p, {32, 32}, {96, 96}, 11), segment(p, {96, 32}, {32, 96}, 11));
    case UiIcon::Home: {
      float house = unite(polygon(p, {{64, 14}, {118, 62}, {10, 62}}) - 3, box(p, {64, 84}, {38, 30}, 6));
      // The door reaches y = 120 while the walls stop at 114, so it is open at the bottom.
      return cut(house, box(p, {64, 100}, {12, 20}, 4));
    }
    case UiIcon::Retry: {
      // Three quarters of a ring, open at the top right where the arrow head sits.
      float body = cut(ring(p, {64, 64}, 38, 10), polygon(p, {{64, 64}, {128, 0}, {128, 64}}));
      float head = polygon(p, {{84, 4}, {116, 40}, {72, 50}}) - 2;
      return unite(body, head);
    }
  }
  // A value outside the enum is far from any shape and so comes out fully transparent.
  return 1e9f;
}

TexturePtr iconTexture(UiIcon icon) {
  static std::mutex mutex;
  // One slot per enumerator, indexed by its value; a new icon needs a larger array.
  static std::array<TexturePtr, 16> made;
  std::lock_guard lock(mutex);
  TexturePtr& t = made[size_t(icon)];
  if (t) return t;
  auto tex = std::make_shared<Texture>();
  tex->width = tex->height = kSize;
  tex->source = "icon " + std::to_string(int(icon));
  // All channels start at 255, and the loop rewrites only alpha, so the edge pixels stay white and
  // tint without a dark fringe.
  tex->pixels.assign(size_t(kSize) * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Coverage of the pixel by the shape: the distance to the outline, a pixel wide ramp.
      float d = iconDistance(icon, float(x) + 0.5f, float(y) + 0.5f);
      // On the outline d = 0 gives 0.5, stored as 128; half a pixel inside gives 255, half a pixel
      // outside 0.
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      tex->pixels[(size_t(y) * kSize + size_t(x)) * 4 + 3] = uint8_t(a * 255 + 0.5f);
    }
  t = tex;
  return t;
}

}  // namespace eng
