#include "game/ui/menus/LevelThumbnails.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/CacheFile.h"
#include "engine/net/PictureDecoder.h"

namespace fs = std::filesystem;

namespace {

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string levelPrefix(int level) {
  char buf[24];  // room for any int, so the name is never cut
  std::snprintf(buf, sizeof buf, "level-%02d-", level + 1);
  return buf;
}

}  // namespace

// Hashing can be chained through `seed`: passing the hash of one string as the seed for a second
// equals hashing both joined. The product wraps modulo 2^64.
uint64_t LevelThumbnails::hash(std::string_view bytes, uint64_t seed) {
  uint64_t h = seed;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

LevelThumbnails::LevelThumbnails(std::string folder, uint64_t contentHash, int width, int height, Render render)
    : folder_(std::move(folder)), width_(width), height_(height), render_(std::move(render)) {
  // The picture's size is part of what it shows.
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  hash_ = hash(size, contentHash);
}

std::string LevelThumbnails::path(int level) const { return folder_ + "/" + levelPrefix(level) + hex(hash_) + ".png"; }

eng::TexturePtr LevelThumbnails::get(int level) {
  if (auto it = pictures_.find(level); it != pictures_.end()) return it->second;
  if (eng::TexturePtr t = load(level)) {
    ++loads_;
    return pictures_[level] = t;
  }
  if (!render_) return nullptr;
  auto t = std::make_shared<eng::Texture>();
  t->width = width_;
  t->height = height_;
  if (!render_(level, *t) || t->width != width_ || t->height != height_ ||
      t->pixels.size() != size_t(width_) * size_t(height_) * 4)
    return nullptr;
  ++renders_;
  t->source = "thumbnail of level " + std::to_string(level + 1);
  removeStale(level);
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // Written beside and renamed over, so a reader never meets half a file.
  const std::string file = path(level), temp = file + ".tmp";
  // Whatever else stands in the file's place goes first; what cannot go (a folder with files
  // in it) stays, and the picture serves this run from memory.
  if (eng::clearCachePath(file) && eng::clearCachePath(temp) &&
      stbi_write_png(temp.c_str(), width_, height_, 4, t->pixels.data(), width_ * 4))
    fs::rename(temp, file, ec);
  return pictures_[level] = t;
}

eng::TexturePtr LevelThumbnails::load(int level) {
  // Our own PNGs are compressed; even stored raw one would be its pixels, a filter byte a row
  // and its chunks' framing. Anything larger is not one of ours.
  const size_t most = size_t(width_) * size_t(height_) * 4 + size_t(height_) + (size_t(64) << 10);
  const std::optional<std::string> bytes = eng::readCacheFile(path(level), most);
  if (!bytes) return nullptr;
  eng::DecodedPicture p = eng::decodePicture(*bytes, std::max(width_, height_), path(level));
  // A file that does not decode to exactly our size is damaged: render it again.
  if (!p.texture || p.texture->width != width_ || p.texture->height != height_) return nullptr;
  return p.texture;
}

void LevelThumbnails::removeStale(int level) const {
  std::error_code ec;
  const std::string prefix = levelPrefix(level);
  // When the folder does not exist yet, `ec` is set and the loop has nothing to visit.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs::remove(entry.path(), ec);
  }
}
