#include "engine/render/TextureCache.h"

#include <algorithm>

namespace eng::render {

TextureCache::~TextureCache() { release(); }

void TextureCache::release() {
  for (auto& [ptr, e] : entries_)
    if (e.texture) glDeleteTextures(1, &e.texture);
  entries_.clear();
}

GLuint TextureCache::get(const TexturePtr& texture) {
  const Texture& t = *texture;
  const size_t bytes = size_t(std::max(t.width, 0)) * size_t(std::max(t.height, 0)) * 4;
  const bool compressed = t.pixels.empty() && t.unpack;
  if (bytes == 0 || (!compressed && t.pixels.size() < bytes)) return 0;
  Entry& e = entries_[&t];
  // A dead weak pointer means a new picture now lives at the old one's address.
  bool fresh = !e.texture || e.source.expired();
  if (!fresh && e.revision == t.revision) return e.texture;
  // A picture kept compressed is decoded for the upload only, off this thread: the GL copy is
  // the one kept, and until the pixels come the picture is not drawn.
  std::vector<uint8_t> unpacked;
  if (compressed && (!t.unpack->take(unpacked) || unpacked.size() < bytes)) {
    if (!e.texture) entries_.erase(&t);
    return 0;
  }
  const uint8_t* pixels = compressed ? unpacked.data() : t.pixels.data();
  if (!e.texture) glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fresh || e.width != t.width || e.height != t.height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  e.source = texture;
  e.revision = t.revision;
  e.width = t.width;
  e.height = t.height;
  t.gpuHandle = e.texture;
  return e.texture;
}

void TextureCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::render
