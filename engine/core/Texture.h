#pragma once
// A picture in memory: RGBA8 pixels, top row first. The renderer uploads it on
// first use and keeps its own handle; headless runs keep only the pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// Makes the pixels of a picture kept compressed (see keepCompressedUntilDrawn) away from the
/// frame's thread. Called on the frame's thread only; never blocks it.
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  /// Starts making the pixels when nothing is under way, and hands them over once made
  /// (true, `out` filled, the next call starts afresh); false while they are being made and
  /// for good once they cannot be.
  virtual bool take(std::vector<uint8_t>& out) = 0;
};

struct Texture {
  int width = 0;
  int height = 0;
  /// width * height * 4 bytes, rows top-down; empty for a picture kept compressed.
  std::vector<uint8_t> pixels;
  /// A picture kept compressed: makes its pixels when the renderer first wants them, for it to
  /// upload and let go. Null for every other texture.
  std::shared_ptr<PixelSource> unpack;
  /// Where it came from (address or generator name), for logs.
  std::string source;
  /// Renderer-owned GPU handle, 0 until uploaded.
  mutable uint32_t gpuHandle = 0;
  /// Grows when the pixels change, so the renderer re-uploads.
  uint32_t revision = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

/// A texture of one colour (RGBA 0..255).
TexturePtr makeSolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace eng
