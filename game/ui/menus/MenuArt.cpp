/*
 * Fills RGBA textures on the CPU, four bytes a pixel, row by row from y = 0. The makers start from
 * a fully transparent texture, so pixels they leave unwritten stay see-through. The game icon
 * instead takes over the pixels of the store art canvas when that can draw the subject.
 */
#include "game/ui/menus/MenuArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/StoreArt.h"

namespace menus {

namespace {

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

eng::TexturePtr blank(int w, int h, const char* source) {
  auto t = std::make_shared<eng::Texture>();
  t->width = w;
  t->height = h;
  t->pixels.assign(size_t(w) * size_t(h) * 4, 0);
  t->source = source;
  return t;
}

void put(eng::Texture& t, int x, int y, eng::Color c) {
  uint8_t* p = &t.pixels[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

}  // namespace

eng::TexturePtr makeVerticalGradient(eng::Color top, eng::Color bottom, int height) {
  eng::TexturePtr t = blank(4, height, "menus gradient");
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly `bottom`; a single row would divide by
    // zero, so it takes `top`.
    float f = height > 1 ? float(y) / float(height - 1) : 0;
    eng::Color c{top.r + (bottom.r - top.r) * f, top.g + (bottom.g - top.g) * f, top.b + (bottom.b - top.b) * f,
                 top.a + (bottom.a - top.a) * f};
    for (int x = 0; x < 4; ++x) put(*t, x, y, c);
  }
  return t;
}

eng::TexturePtr makeGameIcon(const std::string& subject, eng::Color colour, int size) {
  eng::TexturePtr t = blank(size, size, "menus game icon");
  game::art::Canvas canvas(size, size);
  if (game::art::drawStoreIcon(canvas, subject, {colour.r, colour.g, colour.b, 1})) {
    t->pixels = canvas.rgba8();
    return t;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(*t, x, y, colour);
  return t;
}

eng::TexturePtr makeSwitchLook(bool on, int width, int height) {
  eng::TexturePtr t = blank(width, height, on ? "menus switch on" : "menus switch off");
  const eng::Color track = on ? eng::Color::rgb(76, 190, 110) : eng::Color::rgb(120, 124, 136);
  const eng::Color knob = eng::Color::rgb(250, 250, 250);
  const float r = float(height) / 2;
  const float knobX = on ? float(width) - r : r;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // The track is all points within r of a segment between its two end centres. At 96 x 48, r
      // is 24, the segment runs from x = 24 to 72 and the knob's radius is 18.72. The width must
      // be at least the height, or the clamp's bounds cross.
      float nearestOnAxis = std::clamp(px, r, float(width) - r);
      if (std::hypot(px - knobX, py - r) <= r * 0.78f) put(*t, x, y, knob);
      else if (std::hypot(px - nearestOnAxis, py - r) <= r) put(*t, x, y, track);
    }
  }
  return t;
}

}  // namespace menus
