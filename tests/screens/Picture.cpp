/*
 * Decodes an image into a packed array of three bytes a pixel, row after row, and answers
 * questions about its colours. share and mean first clip their rectangle and then read each pixel
 * through at(), which relies on that. The colour tests at the end keep no state, so they can serve
 * as the `test` given to share.
 */
#include "tests/screens/Picture.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace screens {

std::ostream& operator<<(std::ostream& out, Rgb c) {
  return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::ostream& operator<<(std::ostream& out, PixelRect r) {
  return out << r.w << "x" << r.h << " at (" << r.x << ", " << r.y << ")";
}

std::optional<Picture> Picture::load(const std::string& path, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The last argument makes stb_image deliver RGB whatever the file holds; `channels` gets the
  // file's own count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!data) {
    error = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    return std::nullopt;
  }
  Picture p;
  p.width_ = w;
  p.height_ = h;
  p.rgb_.assign(data, data + size_t(w) * size_t(h) * 3);
  stbi_image_free(data);
  return p;
}

Rgb Picture::at(int x, int y) const {
  // Nothing checks the range here: x and y must lie inside the picture.
  const uint8_t* p = &rgb_[(size_t(y) * size_t(width_) + size_t(x)) * 3];
  return {p[0], p[1], p[2]};
}

size_t Picture::distinctColours() const {
  std::unordered_set<uint32_t> seen;
  // Each colour is packed into one integer key: 255, 214, 90 becomes 0xFFD65A.
  for (size_t i = 0; i + 2 < rgb_.size(); i += 3)
    seen.insert(uint32_t(rgb_[i]) << 16 | uint32_t(rgb_[i + 1]) << 8 | uint32_t(rgb_[i + 2]));
  return seen.size();
}

namespace {

// The part of `r` inside a picture of `width` x `height`.
PixelRect clip(PixelRect r, int width, int height) {
  // Both edges are clamped, then subtracted: x -10 with w 30 becomes x 0 with w 20, and a
  // rectangle wholly outside gets no area.
  int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
  int x1 = std::clamp(r.x + r.w, 0, width), y1 = std::clamp(r.y + r.h, 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

double Picture::share(PixelRect r, const std::function<bool(Rgb)>& test) const {
  r = clip(r, width_, height_);
  // An empty rectangle would divide by zero below.
  if (r.w <= 0 || r.h <= 0) return 0;
  long hits = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) hits += test(at(x, y)) ? 1 : 0;
  return double(hits) / (double(r.w) * double(r.h));
}

Rgb Picture::mean(PixelRect r) const {
  r = clip(r, width_, height_);
  if (r.w <= 0 || r.h <= 0) return {};
  long sr = 0, sg = 0, sb = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      Rgb c = at(x, y);
      sr += c.r, sg += c.g, sb += c.b;
    }
  long n = long(r.w) * r.h;
  // Integer division drops the fraction of each channel.
  return {int(sr / n), int(sg / n), int(sb / n)};
}

bool near(Rgb c, Rgb want, int tolerance) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

// With equal limits this is the exact opposite of near().
bool contrasts(Rgb c, Rgb fill, int amount) {
  return std::abs(c.r - fill.r) > amount || std::abs(c.g - fill.g) > amount || std::abs(c.b - fill.b) > amount;
}

// The margin over red keeps out pale greys: 140, 140, 160 fails, 120, 170, 230 passes.
bool skyLike(Rgb c) { return c.b >= c.g && c.b > c.r + 20 && c.b > 150; }

bool groundLike(Rgb c) { return c.b <= c.r + 10; }

}  // namespace screens
