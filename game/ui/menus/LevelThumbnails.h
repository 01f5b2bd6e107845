#pragma once
// Pictures of each level's start view for the level cards, rendered the first time a
// card needs one and kept in the data folder (cache/level-thumbs), named by a hash of
// what they show, so a changed campus renders afresh and a damaged file is replaced.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Texture.h"

class LevelThumbnails {
 public:
  /// Draws the start view of 0-based `level` into `out` at the thumbnail's size; false when it
  /// cannot (no renderer).
  using Render = std::function<bool(int level, eng::Texture& out)>;

  /// `folder`: where the files live; `contentHash`: a hash of everything the pictures show.
  LevelThumbnails(std::string folder, uint64_t contentHash, int width, int height, Render render);

  /// The picture of `level`: from memory, else from its file, else rendered (and written);
  /// null when none can be had.
  eng::TexturePtr get(int level);

  /// The file of `level` for the current content.
  std::string path(int level) const;
  int renders() const { return renders_; }
  int loads() const { return loads_; }

  /// FNV-1a, for the content hash.
  static uint64_t hash(std::string_view bytes, uint64_t seed = 1469598103934665603ull);

 private:
  eng::TexturePtr load(int level);
  void removeStale(int level) const;

  std::string folder_;
  uint64_t hash_;
  int width_, height_;
  Render render_;
  std::map<int, eng::TexturePtr> pictures_;
  int renders_ = 0, loads_ = 0;
};
