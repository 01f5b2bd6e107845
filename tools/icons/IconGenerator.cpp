// school-missions-icons: draws the game's application icon at the sizes desktops ask for, at
// build time, so no binary picture lives in the repository. The picture: a school under a
// sunny sky on a lawn, with the gold star of a finished mission, on a rounded square.
//   school-missions-icons OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE.png for every SIZE
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

Rgba hex(unsigned rgb, float a = 1) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}

Rgba over(Rgba dst, Rgba src) {
  const float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {};
  auto mix = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}

Rgba lerp(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Signed distances in the icon's unit square (0..1, y down); negative inside.
float roundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Inside test for a convex polygon given counter-clockwise in screen space (y down).
bool inPolygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].second > y) != (p[j].second > y) &&
        x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
      inside = !inside;
  return inside;
}

std::vector<std::pair<float, float>> star(float cx, float cy, float outer, float inner) {
  std::vector<std::pair<float, float>> p;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707963f + i * 3.1415926f / 5;
    const float r = i % 2 ? inner : outer;
    p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return p;
}

// The colour of one sample point of the icon.
Rgba sample(float x, float y) {
  Rgba c;
  if (roundedBox(x, y, .5f, .5f, .47f, .47f, .2f) > 0) return c;
  c = lerp(hex(0x63C3F5), hex(0x2E86DE), y);                                     // sky
  if (circle(x, y, .2f, .22f, .09f) < 0) c = over(c, hex(0xFFF3B0, .9f));       // sun
  if (circle(x, y, .5f, 1.55f, .85f) < 0) c = lerp(hex(0x7ED957), hex(0x3FA34D), (y - .7f) / .3f);  // lawn
  // The school: a cream block under a teal roof, windows and a door.
  if (roundedBox(x, y, .47f, .64f, .27f, .14f, .015f) < 0) c = hex(0xF7E9CC);
  if (inPolygon(x, y, {{.16f, .51f}, {.47f, .33f}, {.78f, .51f}})) c = hex(0x1F6F78);
  if (roundedBox(x, y, .47f, .515f, .31f, .018f, .01f) < 0) c = hex(0x17545B);
  if (circle(x, y, .47f, .44f, .035f) < 0) c = hex(0xFFFFFF);                     // clock
  for (float wx : {.28f, .38f, .56f, .66f})
    if (roundedBox(x, y, wx, .6f, .035f, .04f, .008f) < 0) c = hex(0x8FD3F4);
  if (roundedBox(x, y, .47f, .72f, .045f, .065f, .01f) < 0) c = hex(0xC0703A);     // door
  // The gold star of a mission done, with a darker rim.
  if (inPolygon(x, y, star(.76f, .27f, .17f, .075f))) c = hex(0xD99A00);
  if (inPolygon(x, y, star(.76f, .27f, .14f, .062f))) c = hex(0xFFC83D);
  return c;
}

bool writeIcon(const std::filesystem::path& file, int size) {
  const int ss = size <= 32 ? 8 : 4;  // samples per pixel side: small icons need smoother edges
  std::vector<unsigned char> px(size_t(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int pxi = 0; pxi < size; ++pxi) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const Rgba s = sample((pxi + (sx + .5f) / ss) / size, (py + (sy + .5f) / ss) / size);
          r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
        }
      unsigned char* o = &px[(size_t(py) * size + pxi) * 4];
      const float n = float(ss * ss);
      o[0] = static_cast<unsigned char>(a > 0 ? std::lround(255 * r / a) : 0);
      o[1] = static_cast<unsigned char>(a > 0 ? std::lround(255 * g / a) : 0);
      o[2] = static_cast<unsigned char>(a > 0 ? std::lround(255 * b / a) : 0);
      o[3] = static_cast<unsigned char>(std::lround(255 * a / n));
    }
  return stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "%s: size %s is not between 8 and 1024\n", argv[0], argv[i]);
      return 2;
    }
    const auto file = out / (std::to_string(size) + "x" + std::to_string(size) + ".png");
    if (!writeIcon(file, size)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
      return 1;
    }
  }
  return 0;
}
