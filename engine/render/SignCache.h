#pragma once
// Text-sign lettering, rendered once per distinct text (as coverage: the colours come with
// each sign's vertices) into one shared
// atlas texture (so every sign draws in a single batch), dropped when no sign has shown it
// for a while. Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/Visual.h"

namespace eng::render {

class Font;

struct SignTexture {
  /// False when there is no lettering to show (no font, or no room yet): a blank plate.
  bool lettered = false;
  /// Where the lettering sits in the atlas (0..1, v down).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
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

  /// Atlas side, pixels (one byte each): room for about a hundred one-line signs; a text too long for one
  /// row of it gets smaller letters.
  static constexpr int kAtlasSize = 2048;
  /// Empty pixels around each lettering, so smaller mip levels do not mix neighbours.
  static constexpr int kAtlasGap = 8;

  explicit SignCache(const Font& font) : font_(font) {}
  ~SignCache();
  SignCache(const SignCache&) = delete;
  SignCache& operator=(const SignCache&) = delete;

  const SignTexture& get(const TextSign& sign, int64_t frame);
  /// The atlas texture (0 before the first lettering).
  GLuint atlas() const { return atlas_; }
  /// After a frame's get() calls: refreshes the atlas' smaller mip levels when letters were added.
  void finishFrame();
  /// Forgets lettering unused for kKeepFrames; when the atlas ran full, starts it afresh.
  void sweep(int64_t frame);
  size_t size() const { return entries_.size(); }
  void release();

 private:
  SignTexture build(const TextSign& sign, float pixelsPerLetter);
  /// A free spot of `width` x `height` in the atlas; false when it is full.
  bool place(int width, int height, int& x, int& y);
  const Font& font_;
  std::unordered_map<std::string, SignTexture> entries_;
  std::string key_;
  GLuint atlas_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool full_ = false, dirty_ = false;
};

}  // namespace eng::render
