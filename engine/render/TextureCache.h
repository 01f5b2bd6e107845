#pragma once
// GPU copies of interface pictures: uploaded on first use, re-uploaded when the
// picture's revision grows, freed once the picture itself is gone. Internal.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "engine/core/Texture.h"

namespace eng::render {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The GL texture for `texture`, 0 for a picture without pixels.
  GLuint get(const TexturePtr& texture);
  /// Frees textures whose picture was destroyed.
  void sweep();
  size_t size() const { return entries_.size(); }
  void release();

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    GLuint texture = 0;
    uint32_t revision = 0;
    int width = 0, height = 0;
  };
  std::unordered_map<const Texture*, Entry> entries_;
};

}  // namespace eng::render
