#include "game/hud/HudArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace game::hud {

namespace {

struct P {
  float x, y;
};

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

bool inPolygon(const P* poly, size_t n, P p) {
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      inside = !inside;
  }
  return inside;
}

// Paints every pixel with the colour `shade` gives for its 4 x 4 sub-samples (in -1..1 units,
// y up), so edges come out smooth at any size. `shade` returns a colour with its coverage in a.
void paint(eng::Texture& t, const std::function<eng::Color(P)>& shade) {
  constexpr int kSub = 4;
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const P p{(float(x) + (float(sx) + 0.5f) / kSub) / float(t.width) * 2 - 1,
                    1 - (float(y) + (float(sy) + 0.5f) / kSub) / float(t.height) * 2};
          const eng::Color c = shade(p);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* px = &t.pixels[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
      const float n = kSub * kSub;
      px[0] = toByte(a > 0 ? r / a : 0);
      px[1] = toByte(a > 0 ? g / a : 0);
      px[2] = toByte(a > 0 ? b / a : 0);
      px[3] = toByte(a / n);
    }
  }
  ++t.revision;
}

eng::TexturePtr blank(int size, const char* source) {
  auto t = std::make_shared<eng::Texture>();
  t->width = t->height = size;
  t->pixels.assign(size_t(size) * size_t(size) * 4, 0);
  t->source = source;
  return t;
}

std::array<P, 10> star(float outer, float inner) {
  std::array<P, 10> s{};
  for (int i = 0; i < 10; ++i) {
    const float a = eng::kPi / 2 + float(i) * eng::kPi / 5;
    const float r = i % 2 == 0 ? outer : inner;
    s[size_t(i)] = {std::cos(a) * r, std::sin(a) * r - 0.04f};
  }
  return s;
}

}  // namespace

eng::TexturePtr makeStarTexture(bool earned, int size) {
  // Painted once a run: every level's dialog shows the same two pictures, and a headless
  // level frame should not pay for painting them again.
  static std::map<std::pair<bool, int>, eng::TexturePtr> painted;
  eng::TexturePtr& cached = painted[{earned, size}];
  if (cached) return cached;
  eng::TexturePtr t = blank(size, earned ? "hud star" : "hud star slot");
  const auto rim = star(0.98f, 0.45f), body = star(0.8f, 0.37f), shine = star(0.5f, 0.23f);
  const eng::Color rimColor = earned ? eng::Color::rgb(150, 82, 0) : eng::Color::rgb(20, 26, 44, 170);
  const eng::Color bodyColor = earned ? kGoalGold : eng::Color::rgb(70, 80, 104, 200);
  const eng::Color shineColor = earned ? eng::Color::rgb(255, 232, 120) : bodyColor;
  paint(*t, [&](P p) {
    // A lighter upper half: the star reads as a button-like solid, not a flat cut-out.
    if (inPolygon(shine.data(), shine.size(), {p.x, p.y - 0.12f}) && p.y > 0.0f) return shineColor;
    if (inPolygon(body.data(), body.size(), p)) return bodyColor;
    if (inPolygon(rim.data(), rim.size(), p)) return rimColor;
    return eng::Color{0, 0, 0, 0};
  });
  cached = t;
  return t;
}

void redrawArrowBadge(eng::Texture& t, float angleDegrees) {
  const float a = angleDegrees * eng::kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  // The arrow in its own frame, pointing +x: a head and a stem.
  const P head[3] = {{0.62f, 0}, {0.02f, 0.42f}, {0.02f, -0.42f}};
  const P stem[4] = {{-0.5f, 0.15f}, {0.05f, 0.15f}, {0.05f, -0.15f}, {-0.5f, -0.15f}};
  const eng::Color rim = eng::Color::rgb(120, 70, 0), ink = eng::Color::rgb(40, 28, 8);
  paint(t, [&](P p) {
    const float r = std::hypot(p.x, p.y);
    if (r > 0.98f) return eng::Color{0, 0, 0, 0};
    if (r > 0.86f) return rim;
    const P q{p.x * c + p.y * s, -p.x * s + p.y * c};
    if (inPolygon(head, 3, q) || inPolygon(stem, 4, q)) return ink;
    // The top of the badge a little lighter, like the game's buttons.
    return p.y > 0.25f ? eng::Color::rgb(255, 214, 70) : kGoalGold;
  });
}

eng::TexturePtr makeArrowBadgeTexture(float angleDegrees, int size) {
  eng::TexturePtr t = blank(size, "hud arrow badge");
  redrawArrowBadge(*t, angleDegrees);
  return t;
}

}  // namespace game::hud
