#include "engine/render/SignCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Font.h"

namespace eng::render {

namespace {

void appendColor(std::string& key, Color c) {
  for (float v : {c.r, c.g, c.b, c.a}) key.push_back(char(uint8_t(clamp01(v) * 255.0f)));
}

uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

}  // namespace

SignCache::~SignCache() { release(); }

void SignCache::release() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) glDeleteTextures(1, &entry.texture);
  entries_.clear();
}

const SignTexture& SignCache::get(const TextSign& sign, int64_t frame) {
  key_.assign(sign.text);
  key_.push_back('\0');
  appendColor(key_, sign.color);
  appendColor(key_, sign.background);
  auto it = entries_.find(key_);
  if (it == entries_.end()) it = entries_.emplace(key_, build(sign)).first;
  it->second.lastUsedFrame = frame;
  return it->second;
}

void SignCache::sweep(int64_t frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastUsedFrame > kKeepFrames) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

SignTexture SignCache::build(const TextSign& sign) const {
  // Lines split at '\n'; each line's glyphs with their pen positions.
  struct Glyph {
    int index;
    float x;
  };
  std::vector<std::vector<Glyph>> lines(1);
  std::vector<float> widths(1, 0.0f);
  const float scale = font_.scaleForEm(kPixelsPerLetter);
  int prev = 0;
  size_t longest = 0;
  size_t count = 0;
  for (size_t i = 0; i < sign.text.size();) {
    uint32_t cp = nextCodepoint(sign.text, i);
    if (cp == '\n') {
      lines.emplace_back();
      widths.push_back(0);
      prev = 0;
      count = 0;
      continue;
    }
    longest = std::max(longest, ++count);
    int g = font_.glyphIndex(cp);
    if (prev) widths.back() += float(font_.kerning(prev, g)) * scale;
    lines.back().push_back({g, widths.back()});
    widths.back() += float(font_.advance(g)) * scale;
    prev = g;
  }

  const float padding = kPixelsPerLetter * 0.35f;
  SignTexture out;
  if (!font_.loaded()) {
    // Without a font, keep roughly the plate the lettering would have needed.
    out.widthInLetters = std::max(1.0f, 0.6f * float(longest)) + 0.7f;
    out.heightInLetters = 1.2f * float(lines.size()) + 0.7f;
    return out;
  }
  const float lineHeight = float(font_.ascent() - font_.descent() + font_.lineGap()) * scale;
  const float ascent = float(font_.ascent()) * scale;
  float maxWidth = *std::max_element(widths.begin(), widths.end());
  int width = std::max(8, int(std::ceil(maxWidth + 2 * padding)));
  int height = int(std::ceil(lineHeight * float(lines.size()) + 2 * padding));

  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  const uint8_t bg[3] = {toByte(sign.background.r), toByte(sign.background.g), toByte(sign.background.b)};
  const float fg[3] = {clamp01(sign.color.r) * 255, clamp01(sign.color.g) * 255, clamp01(sign.color.b) * 255};
  for (size_t p = 0; p < pixels.size(); p += 4) {
    pixels[p] = bg[0];
    pixels[p + 1] = bg[1];
    pixels[p + 2] = bg[2];
    pixels[p + 3] = 255;
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    float left = (float(width) - widths[l]) * 0.5f;  // each line centred on the plate
    int baseline = int(std::lround(padding + ascent + lineHeight * float(l)));
    for (const Glyph& g : lines[l]) {
      GlyphBitmap b = font_.coverage(g.index, scale);
      int ox = int(std::lround(left + g.x)) + b.offsetX, oy = baseline + b.offsetY;
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
          int px = ox + x, py = oy + y;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          float a = float(b.pixels[size_t(y) * size_t(b.width) + size_t(x)]) / 255.0f;
          uint8_t* d = &pixels[(size_t(py) * size_t(width) + size_t(px)) * 4];
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(float(d[c]) + (fg[c] - float(d[c])) * a);
        }
    }
  }

  glGenTextures(1, &out.texture);
  glBindTexture(GL_TEXTURE_2D, out.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  out.widthInLetters = float(width) / kPixelsPerLetter;
  out.heightInLetters = float(height) / kPixelsPerLetter;
  return out;
}

}  // namespace eng::render
