#pragma once
// A picture in memory: RGBA8 pixels, top row first. The renderer uploads it on
// first use and keeps its own handle; headless runs keep only the pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Texture {
  int width = 0;
  int height = 0;
  /// width * height * 4 bytes, rows top-down; empty for a picture kept compressed.
  std::vector<uint8_t> pixels;
  /// A picture kept compressed (see keepCompressedUntilDrawn): makes its pixels, for the
  /// renderer to upload and let go. Empty for every other texture.
  std::function<std::vector<uint8_t>()> unpack;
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
