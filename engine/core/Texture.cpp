/*
 * Builds a shared texture in memory by writing the same four bytes, red, green, blue and alpha,
 * into each pixel.
 */
#include "engine/core/Texture.h"

namespace eng {

TexturePtr makeSolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto t = std::make_shared<Texture>();
  t->width = width;
  t->height = height;
  t->pixels.resize(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < t->pixels.size(); i += 4) {
    t->pixels[i] = r;
    t->pixels[i + 1] = g;
    t->pixels[i + 2] = b;
    t->pixels[i + 3] = a;
  }
  t->source = "solid";
  return t;
}

}  // namespace eng
