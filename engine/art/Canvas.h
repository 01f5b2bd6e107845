#pragma once
// Pictures drawn on the CPU: shapes given as signed distances, filled with anti-aliased edges,
// soft shadows, gradients and TrueType text, written as PNG or JPEG or handed over as pixels.
// The build's picture tools and the interface's drawn pictures use it; no GL here.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng::art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

/// 0xRRGGBB with an opacity.
Rgba hex(unsigned rgb, float a = 1);
Rgba mix(Rgba a, Rgba b, float t);
/// Lighter (t > 0, towards white) or darker (t < 0, towards ink) by |t|.
Rgba shade(Rgba c, float t);

using Point = std::pair<float, float>;

/// A shape as a signed distance (negative inside) in its own units, with the box outside
/// which it has no pixels.
struct Shape {
  std::function<float(float x, float y)> distance;
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
};

Shape roundedBox(float cx, float cy, float halfWidth, float halfHeight, float radius);
Shape circle(float cx, float cy, float radius);
/// A line from a to b with round ends, `radius` thick on each side.
Shape capsule(Point a, Point b, float radius);
/// A simple polygon, points in order (either way round).
Shape polygon(std::vector<Point> points);
Shape star(float cx, float cy, float outer, float inner, int points = 5);
/// Where both are (a shape cut to another).
Shape intersect(Shape a, Shape b);

/// A colour at a point, in the units of the shapes it fills.
using Paint = std::function<Rgba(float x, float y)>;
Paint solid(Rgba c);
/// From `top` at y0 to `bottom` at y1.
Paint vertical(Rgba top, Rgba bottom, float y0, float y1);

class Font {
 public:
  explicit Font(const std::string& ttfPath);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  bool ok() const { return info_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  friend class Canvas;
  std::string path_;
  std::vector<unsigned char> data_;
  void* info_ = nullptr;  // stbtt_fontinfo
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {});
  int width() const { return w_; }
  int height() const { return h_; }

  /// Shapes are drawn in a frame: shape point (x, y) lands on pixel (x0 + x * scale, y0 + y * scale).
  /// A picture drawn in the unit square can so be placed anywhere, at any size.
  void setFrame(float x0, float y0, float scale);
  void resetFrame() { setFrame(0, 0, 1); }
  /// Pixels per shape unit in the current frame.
  float scale() const { return fs_; }

  /// Fills the shape; its edge blends over `softness` pixels (1: a crisp anti-aliased edge).
  void fill(const Shape& s, const Paint& paint, float softness = 1);
  void fill(const Shape& s, Rgba colour, float softness = 1) { fill(s, solid(colour), softness); }
  /// A soft shadow of the shape moved by (dx, dy) pixels, spread over `blur` pixels.
  void shadow(const Shape& s, float dx, float dy, float blur, Rgba colour);

  /// Keeps what lies inside the shape (edges anti-aliased) and clears the rest.
  void mask(const Shape& s);

  /// Text at `sizePx` pixels (the font's ascent to descent), centred on cx when `centred`,
  /// else starting at cx; cy is the middle of the capital letters. Returns the width.
  float text(const Font& font, const std::string& s, float cx, float cy, float sizePx, Rgba colour,
             bool centred = true);
  float textWidth(const Font& font, const std::string& s, float sizePx) const;

  /// RGBA8, rows top-down, straight alpha.
  std::vector<unsigned char> rgba8() const;
  bool writePng(const std::string& file) const;
  bool writeJpg(const std::string& file, int quality = 92) const;

 private:
  void blend(int x, int y, Rgba c, float coverage);
  int w_, h_;
  float fx_ = 0, fy_ = 0, fs_ = 1;
  std::vector<Rgba> px_;
};

}  // namespace eng::art
