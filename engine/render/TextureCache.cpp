#include "engine/render/TextureCache.h"

namespace eng::render {

TextureCache::~TextureCache() { release(); }

void TextureCache::release() {
  for (auto& [ptr, e] : entries_)
    if (e.texture) glDeleteTextures(1, &e.texture);
  entries_.clear();
}

GLuint TextureCache::get(const TexturePtr& texture) {
  const Texture& t = *texture;
  if (t.width <= 0 || t.height <= 0 || t.pixels.size() < size_t(t.width) * size_t(t.height) * 4) return 0;
  Entry& e = entries_[&t];
  // A dead weak pointer means a new picture now lives at the old one's address.
  bool fresh = !e.texture || e.source.expired();
  if (!fresh && e.revision == t.revision) return e.texture;
  if (!e.texture) glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fresh || e.width != t.width || e.height != t.height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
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
