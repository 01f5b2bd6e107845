#pragma once
// A screenshot the game wrote, read back for facts that tell a real frame from a blank
// or broken one: how many colours it has, and what share of a rectangle matches a test.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace screens {

struct Rgb {
  int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& out, Rgb c);

/// A rectangle of screenshot pixels: top-left origin, top row first, like the PNG.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
std::ostream& operator<<(std::ostream& out, PixelRect r);

class Picture {
 public:
  /// Reads a PNG (or any format stb_image knows); nullopt with `error` when it cannot.
  static std::optional<Picture> load(const std::string& path, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const;
  /// Distinct RGB values over the whole picture (1 for a blank frame).
  size_t distinctColours() const;
  /// Share (0..1) of the pixels of `r` that pass `test`; `r` is clipped to the picture.
  double share(PixelRect r, const std::function<bool(Rgb)>& test) const;
  /// Mean colour of `r`, clipped to the picture.
  Rgb mean(PixelRect r) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

/// Every channel within `tolerance` of `want`.
bool near(Rgb c, Rgb want, int tolerance);
/// Some channel differs from `fill` by more than `amount`: a glyph's stroke on a flat button.
bool contrasts(Rgb c, Rgb fill, int amount = 100);
/// A daylight sky: blue the strongest channel, and bright.
bool skyLike(Rgb c);
/// Grass, paving, earth: anything but blue-dominant.
bool groundLike(Rgb c);

}  // namespace screens
