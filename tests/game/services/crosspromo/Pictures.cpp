// Encoded test pictures for the fixture's publisher server.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/services/crosspromo/CrossPromoFixture.h"

namespace cptest {

std::string pngOfWidth(int width) {
  constexpr int kHeight = 2;
  // Four bytes per pixel, all 200; only the width tells one picture from another.
  std::vector<uint8_t> pixels(size_t(width) * kHeight * 4, 200);
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // Appends instead of assigning, so the result is complete however many pieces the writer
        // delivers.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
      },
      &out, width, kHeight, 4, pixels.data(), width * 4);
  return out;
}

}  // namespace cptest
