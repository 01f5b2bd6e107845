#pragma once
// Textures of text-sign lettering, rendered once per distinct text and colours and
// dropped when no sign has shown them for a while. Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/Visual.h"

namespace eng::render {

class Font;

struct SignTexture {
  /// 0 when no font could be loaded: the sign shows as a blank plate.
  GLuint texture = 0;
  /// Plate size in letter heights (multiply by TextSign::height for metres).
  float widthInLetters = 1, heightInLetters = 1;
  int64_t lastUsedFrame = 0;
};

class SignCache {
 public:
  /// Pixels per letter height of the lettering textures (64 stays sharp up close).
  static constexpr float kPixelsPerLetter = 64;
  /// Frames a texture stays cached after its last use.
  static constexpr int64_t kKeepFrames = 600;

  explicit SignCache(const Font& font) : font_(font) {}
  ~SignCache();
  SignCache(const SignCache&) = delete;
  SignCache& operator=(const SignCache&) = delete;

  const SignTexture& get(const TextSign& sign, int64_t frame);
  /// Frees the textures unused for kKeepFrames.
  void sweep(int64_t frame);
  size_t size() const { return entries_.size(); }
  void release();

 private:
  SignTexture build(const TextSign& sign) const;
  const Font& font_;
  std::unordered_map<std::string, SignTexture> entries_;
  std::string key_;
};

}  // namespace eng::render
