/*
 * Paints anti-aliased shapes and text into a float RGBA image and saves it as PNG or JPEG. A shape
 * is a signed distance function, negative inside, plus a box that bounds it; a paint gives a
 * colour for a point. fill() samples both at pixel centres, turns distance into coverage and hands
 * the result to blend(), as text() does with glyph bitmaps. Shapes and text are placed in units of
 * the current frame, which setFrame() maps to pixels, so the frame must be set before drawing.
 */
#include "engine/art/Canvas.h"

// File-local copies: the renderer and the display build their own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace eng::art {

Rgba hex(unsigned rgb, float a) {
  return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}

Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The sign picks the target and the size says how far to go: -0.25 moves a quarter of the way to
// the dark tone. Alpha is unchanged because the target carries the colour's own.
Rgba shade(Rgba c, float t) {
  const Rgba towards = t > 0 ? Rgba{1, 1, 1, c.a} : Rgba{0.08f, 0.08f, 0.12f, c.a};
  return mix(c, towards, std::abs(t));
}

Shape roundedBox(float cx, float cy, float hw, float hh, float r) {
  // A radius beyond the smaller half-size would turn the box inside out; at that limit the short
  // sides become half circles.
  r = std::min({r, hw, hh});
  return {[=](float x, float y) {
            // qx and qy measure from the box shrunk by r. With hw 10, hh 5 and r 2, the middle of
            // the right edge has qx 2 and qy -3, so the distance is 2 + 0 - 2 = 0; the centre gets
            // -3 - 2 = -5.
            const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
            return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
          },
          cx - hw, cy - hh, cx + hw, cy + hh};
}

Shape circle(float cx, float cy, float r) {
  return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r};
}

Shape capsule(Point a, Point b, float r) {
  return {[=](float x, float y) {
            const float px = x - a.first, py = y - a.second, bx = b.first - a.first, by = b.second - a.second;
            const float len2 = bx * bx + by * by;
            // Clamping to the segment rounds the ends; equal end points would divide by zero, so
            // they give a plain circle.
            const float t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.f, 1.f) : 0.f;
            return std::hypot(px - bx * t, py - by * t) - r;
          },
          std::min(a.first, b.first) - r, std::min(a.second, b.second) - r, std::max(a.first, b.first) + r,
          std::max(a.second, b.second) + r};
}

Shape polygon(std::vector<Point> p) {
  Shape s;
  // The box starts inverted so that the first point sets all four sides. It must be finished
  // before the points are moved into the distance function.
  s.x0 = s.y0 = 1e9f;
  s.x1 = s.y1 = -1e9f;
  for (const auto& [x, y] : p) s.x0 = std::min(s.x0, x), s.y0 = std::min(s.y0, y), s.x1 = std::max(s.x1, x), s.y1 = std::max(s.y1, y);
  // Distance to the nearest edge, negative where a ray crosses the outline an odd number of times.
  s.distance = [p = std::move(p)](float x, float y) {
    float d2 = 1e30f;
    bool inside = false;
    // j trails i and starts at the last point, which closes the outline without repeating the
    // first.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      const float ex = p[j].first - p[i].first, ey = p[j].second - p[i].second;
      const float wx = x - p[i].first, wy = y - p[i].second;
      const float len2 = ex * ex + ey * ey;
      const float t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0.f;
      d2 = std::min(d2, (wx - ex * t) * (wx - ex * t) + (wy - ey * t) * (wy - ey * t));
      // An edge counts only if its ends lie on different sides of y, which also rules out
      // horizontal edges and so a zero divisor.
      if ((p[i].second > y) != (p[j].second > y) &&
          x < ex * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
        inside = !inside;
    }
    return inside ? -std::sqrt(d2) : std::sqrt(d2);
  };
  return s;
}

Shape star(float cx, float cy, float outer, float inner, int points) {
  std::vector<Point> p;
  for (int i = 0; i < points * 2; ++i) {
    // Starts at minus a quarter turn, which is straight up because y grows downwards, and
    // alternates radii: five points give ten corners 36 degrees apart.
    const float a = -1.5707963f + float(i) * 3.1415926f / float(points);
    const float r = i % 2 ? inner : outer;
    p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return polygon(std::move(p));
}

Shape intersect(Shape a, Shape b) {
  Shape s;
  s.x0 = std::max(a.x0, b.x0), s.y0 = std::max(a.y0, b.y0), s.x1 = std::min(a.x1, b.x1), s.y1 = std::min(a.y1, b.y1);
  // The larger distance is negative only where both are, so the outline is exact, though outside a
  // corner the value can fall short of the true distance.
  s.distance = [a = std::move(a.distance), b = std::move(b.distance)](float x, float y) { return std::max(a(x, y), b(x, y)); };
  return s;
}

Paint solid(Rgba c) {
  return [c](float, float) { return c; };
}

Paint vertical(Rgba top, Rgba bottom, float y0, float y1) {
  // y0 and y1 are in the shape's units, like the y that fill() passes, and must differ.
  return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f)); };
}

Font::Font(const std::string& ttfPath) : path_(ttfPath) {
  std::ifstream in(ttfPath, std::ios::binary);
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto* info = new stbtt_fontinfo;
  // The empty test comes first because the offset lookup reads the data. The font info points into
  // data_ rather than copying it, so the bytes must stay in place as long as it is used.
  if (!data_.empty() && stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)))
    info_ = info;
  else
    delete info;
}

// Deleting needs the real type back; null, from a font that failed to load, is harmless.
Font::~Font() { delete static_cast<stbtt_fontinfo*>(info_); }

Canvas::Canvas(int width, int height, Rgba fill) : w_(width), h_(height), px_(size_t(width) * size_t(height), fill) {}

void Canvas::setFrame(float x0, float y0, float scale) { fx_ = x0, fy_ = y0, fs_ = scale; }

// Source-over with colours not premultiplied by alpha. White at alpha 0.5 over opaque black gives
// alpha 1 and grey 0.5; over a fully clear pixel the source colour comes through undimmed. Pixels
// off the canvas are ignored, so glyphs may hang over the edge.
void Canvas::blend(int x, int y, Rgba src, float coverage) {
  if (coverage <= 0 || x < 0 || y < 0 || x >= w_ || y >= h_) return;
  Rgba& dst = px_[size_t(y) * size_t(w_) + size_t(x)];
  const float sa = src.a * std::min(coverage, 1.f);
  const float a = sa + dst.a * (1 - sa);
  // Two fully clear layers would divide zero by zero below.
  if (a <= 0) return;
  auto over = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / a; };
  dst = {over(src.r, dst.r), over(src.g, dst.g), over(src.b, dst.b), a};
}

void Canvas::fill(const Shape& s, const Paint& paint, float softness) {
  // Only the pixels of the shape's box, widened by the soft edge.
  const float pad = softness + 1;
  const int x0 = std::max(0, int(std::floor(fx_ + s.x0 * fs_ - pad))), x1 = std::min(w_, int(std::ceil(fx_ + s.x1 * fs_ + pad)));
  const int y0 = std::max(0, int(std::floor(fy_ + s.y0 * fs_ - pad))), y1 = std::min(h_, int(std::ceil(fy_ + s.y1 * fs_ + pad)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float sx = (px - fx_) / fs_, sy = (py - fy_) / fs_;
      // Distance is scaled to pixels; coverage is one half on the outline and fades over
      // `softness` pixels. With softness 4, a pixel centre 1 px outside gets 0.5 - 0.25 = 0.25.
      const float coverage = std::clamp(0.5f - s.distance(sx, sy) * fs_ / softness, 0.f, 1.f);
      if (coverage > 0) blend(x, y, paint(sx, sy), coverage);
    }
}

void Canvas::shadow(const Shape& s, float dx, float dy, float blur, Rgba colour) {
  const float saved[3] = {fx_, fy_, fs_};
  // The offset and the blur are in pixels, not frame units, so only the origin shifts.
  setFrame(fx_ + dx, fy_ + dy, fs_);
  // A smooth step across the blur reads as a soft shadow rather than a fuzzy copy.
  Shape soft = s;
  // Brings the blur back to shape units, to widen the box enough that fill() visits the whole soft
  // edge.
  const float reach = blur / fs_;
  soft.x0 -= reach, soft.y0 -= reach, soft.x1 += reach, soft.y1 += reach;
  soft.distance = [d = s.distance, blur, scale = fs_](float x, float y) {
    // With blur 8, a point 2 px outside has t = 0.25 and ends up with coverage 0.0625 * 2.5, about
    // 0.16.
    const float t = std::clamp(0.5f - d(x, y) * scale / blur, 0.f, 1.f);
    return (0.5f - t * t * (3 - 2 * t)) / scale;  // back to a distance the crisp fill turns into that coverage
  };
  fill(soft, colour, 1);
  setFrame(saved[0], saved[1], saved[2]);
}

void Canvas::mask(const Shape& s) {
  // Goes over the whole canvas, not just the shape's box, because what lies outside must be
  // cleared. Only alpha changes.
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const float d = s.distance((float(x) + 0.5f - fx_) / fs_, (float(y) + 0.5f - fy_) / fs_) * fs_;
      px_[size_t(y) * size_t(w_) + size_t(x)].a *= std::clamp(0.5f - d, 0.f, 1.f);
    }
}

// Measures at the pixel size the text will be drawn at, then returns frame units. Each byte counts
// as one code point; the unsigned cast keeps those above 127 from turning negative.
float Canvas::textWidth(const Font& font, const std::string& s, float sizePx) const {
  if (!font.ok()) return 0;
  const auto* info = static_cast<const stbtt_fontinfo*>(font.info_);
  const float scale = stbtt_ScaleForPixelHeight(info, sizePx * fs_);
  float width = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, (unsigned char)s[i], &advance, &bearing);
    width += float(advance) * scale;
    if (i + 1 < s.size()) width += float(stbtt_GetCodepointKernAdvance(info, (unsigned char)s[i], (unsigned char)s[i + 1])) * scale;
  }
  return width / fs_;
}

float Canvas::text(const Font& font, const std::string& s, float cx, float cy, float sizePx, Rgba colour, bool centred) {
  if (!font.ok()) return 0;
  const auto* info = static_cast<const stbtt_fontinfo*>(font.info_);
  const float scale = stbtt_ScaleForPixelHeight(info, sizePx * fs_);
  // text() steps its pen by the same advances and kerning as textWidth(); the two must stay alike
  // or centred text drifts.
  const float width = textWidth(font, s, sizePx) * fs_;
  int capX0 = 0, capY0 = 0, capX1 = 0, capY1 = 0;
  stbtt_GetCodepointBox(info, 'H', &capX0, &capY0, &capX1, &capY1);
  float penX = fx_ + cx * fs_ - (centred ? width / 2 : 0);
  // capY1 is the top of an H above the baseline, so capitals are centred on cy: 14 px tall ones
  // put the baseline 7 px below it.
  const float baseline = fy_ + cy * fs_ + float(capY1) * scale / 2;
  for (size_t i = 0; i < s.size(); ++i) {
    const int ch = (unsigned char)s[i];
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, ch, &advance, &bearing);
    // The fraction of the pen position goes into the glyph's rendering and the whole part into its
    // placement: 10.3 draws from pixel 10 with a shift of 0.3, which keeps spacing even.
    const float shiftX = penX - std::floor(penX), shiftY = baseline - std::floor(baseline);
    int bw = 0, bh = 0, ox = 0, oy = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(info, scale, scale, shiftX, shiftY, ch, &bw, &bh, &ox, &oy);
    // A space has an empty bitmap, so nothing is drawn but the pen still advances.
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x)
        blend(int(std::floor(penX)) + ox + x, int(std::floor(baseline)) + oy + y, colour, float(bitmap[y * bw + x]) / 255.f);
    stbtt_FreeBitmap(bitmap, nullptr);
    penX += float(advance) * scale;
    if (i + 1 < s.size()) penX += float(stbtt_GetCodepointKernAdvance(info, ch, (unsigned char)s[i + 1])) * scale;
  }
  return width / fs_;
}

namespace {
// Clamped before rounding, so an out-of-range value cannot wrap round; 0.5 becomes 128.
unsigned char byte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
}  // namespace

std::vector<unsigned char> Canvas::rgba8() const {
  std::vector<unsigned char> out(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i)
    out[i * 4] = byte(px_[i].r), out[i * 4 + 1] = byte(px_[i].g), out[i * 4 + 2] = byte(px_[i].b), out[i * 4 + 3] = byte(px_[i].a);
  return out;
}

bool Canvas::writePng(const std::string& file) const {
  const std::vector<unsigned char> out = rgba8();
  return stbi_write_png(file.c_str(), w_, h_, 4, out.data(), w_ * 4) != 0;
}

bool Canvas::writeJpg(const std::string& file, int quality) const {
  // JPEG has no transparency: what is see-through lands on white.
  std::vector<unsigned char> out(px_.size() * 3);
  for (size_t i = 0; i < px_.size(); ++i) {
    // Black at alpha 0.25 comes out as 0.75 grey.
    const Rgba c = mix({1, 1, 1, 1}, px_[i], px_[i].a);
    out[i * 3] = byte(c.r), out[i * 3 + 1] = byte(c.g), out[i * 3 + 2] = byte(c.b);
  }
  return stbi_write_jpg(file.c_str(), w_, h_, 3, out.data(), quality) != 0;
}

}  // namespace eng::art
