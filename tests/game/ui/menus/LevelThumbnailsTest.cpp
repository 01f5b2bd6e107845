// Level thumbnails are rendered once and read from the data folder after, also by a
// later run; a changed campus or a damaged file renders afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/ui/menus/LevelThumbnails.h"
#include "tests/support/HostileCacheFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 64, kH = 36;

struct Renders {
  int calls = 0;
  bool works = true;
  LevelThumbnails::Render fn() {
    return [this](int level, eng::Texture& out) {
      ++calls;
      if (!works) return false;
      out.pixels.assign(size_t(kW) * kH * 4, 0);
      for (size_t i = 0; i < out.pixels.size(); i += 4) {
        // Red carries the level (30 for level 3) and green the pixel's index modulo 251. As 251 is
        // no multiple of the width 64, neighbouring rows differ, and a shifted or mixed-up picture
        // would not compare equal.
        out.pixels[i] = uint8_t(level * 10);
        out.pixels[i + 1] = uint8_t(i / 4 % 251);
        out.pixels[i + 3] = 255;
      }
      return true;
    };
  }
};

class LevelThumbnailsTest : public ::testing::Test {
 protected:
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("sm-thumbs-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(folder); }
  void TearDown() override { fs::remove_all(folder); }
  // File names count levels from one, so index 3 is "level-04-". The folder must exist, or the
  // iterator throws.
  size_t filesOfLevel4() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().rfind("level-04-", 0) == 0;
    return n;
  }
};

TEST_F(LevelThumbnailsTest, MadeOnceThenReadFromTheCacheByALaterRun) {
  Renders r;
  LevelThumbnails first(folder.string(), 42, kW, kH, r.fn());
  eng::TexturePtr made = first.get(3);
  ASSERT_TRUE(made);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(first.get(3), made) << "kept in memory";
  EXPECT_EQ(r.calls, 1);
  ASSERT_TRUE(fs::exists(first.path(3)));

  // A second object stands for a later run: it shares only the folder and the settings with the
  // first, so the picture can come only from the file or a new render.
  LevelThumbnails later(folder.string(), 42, kW, kH, r.fn());
  eng::TexturePtr read = later.get(3);
  ASSERT_TRUE(read);
  EXPECT_EQ(r.calls, 1) << "a later run reads the file instead of rendering";
  EXPECT_EQ(later.loads(), 1);
  EXPECT_EQ(read->pixels, made->pixels);
}

TEST_F(LevelThumbnailsTest, AChangedCampusOrADamagedFileRendersAfresh) {
  Renders r;
  LevelThumbnails(folder.string(), 42, kW, kH, r.fn()).get(3);
  ASSERT_EQ(r.calls, 1);

  // The campus changed: a new picture, and the stale one is gone.
  LevelThumbnails changed(folder.string(), 43, kW, kH, r.fn());
  ASSERT_TRUE(changed.get(3));
  EXPECT_EQ(r.calls, 2);
  // Both campus values wrote a file for this level; a count of one shows that the older file was
  // removed.
  EXPECT_EQ(filesOfLevel4(), 1u);

  // The cut-short entry is just the eight-byte PNG signature, because the string ends at the first
  // zero byte. It begins like a picture but has nothing to decode.
  const struct {
    const char* what;
    std::string bytes;
  } damage[] = {{"garbage", "not a picture at all"}, {"cut short", "\x89PNG\r\n\x1a\n\0\0"}, {"empty", ""}};
  for (const auto& d : damage) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next object looks for them.
    std::ofstream(changed.path(3), std::ios::binary | std::ios::trunc) << d.bytes;
    const int before = r.calls;
    LevelThumbnails again(folder.string(), 43, kW, kH, r.fn());
    EXPECT_TRUE(again.get(3)) << d.what;
    EXPECT_EQ(r.calls, before + 1) << d.what << ": rendered again";
    // Creating the object reads nothing; files are opened only on get.
    EXPECT_EQ(LevelThumbnails(folder.string(), 43, kW, kH, r.fn()).loads(), 0);
    LevelThumbnails reader(folder.string(), 43, kW, kH, r.fn());
    reader.get(3);
    EXPECT_EQ(reader.loads(), 1) << d.what << ": and the rewritten file reads back";
  }

  // A picture of another size is not ours either.
  LevelThumbnails bigger(folder.string(), 43, kW * 2, kH * 2, r.fn());
  const int before = r.calls;
  bigger.get(3);
  EXPECT_EQ(r.calls, before + 1);
}

// Whatever stands in a thumbnail's place (the cache folder is the player's to tamper with) is
// never read whole, never waited on and never aborts the menus: the picture is rendered and
// its file made again.
TEST_F(LevelThumbnailsTest, WhatStandsInAThumbnailsPlaceIsRenderedAgainAndReplaced) {
  Renders r;
  LevelThumbnails first(folder.string(), 42, kW, kH, r.fn());
  ASSERT_TRUE(first.get(3));
  const std::string file = first.path(3);
  // The bytes of a valid file are kept, because each placement below is handed them to build its
  // entry from.
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(good.empty());
  for (const cachetest::Hostile& h : cachetest::kHostileCacheFiles) {
    // Removes what the previous round left at this path, so each entry is placed on a clear spot.
    cachetest::clearHostile(file);
    h.place(file, good);
    const int before = r.calls;
    LevelThumbnails run(folder.string(), 42, kW, kH, r.fn());
    eng::TexturePtr picture = run.get(3);
    ASSERT_TRUE(picture) << h.what;
    EXPECT_EQ(r.calls, before + 1) << h.what << ": rendered, not read";
    EXPECT_EQ(picture->pixels.size(), size_t(kW) * kH * 4) << h.what;
    LevelThumbnails later(folder.string(), 42, kW, kH, r.fn());
    later.get(3);
    EXPECT_EQ(later.loads(), 1) << h.what << ": a good file took its place";
    // symlink_status does not follow links, so a link pointing at a good file would fail here; the
    // entry itself must have been replaced.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << h.what;
  }
}

// A renderer that returns false must leave nothing on disk, or a later run would find a file for a
// picture that was never made.
TEST_F(LevelThumbnailsTest, WithoutARendererThereIsNoPictureAndNoFile) {
  Renders r;
  r.works = false;
  LevelThumbnails t(folder.string(), 42, kW, kH, r.fn());
  EXPECT_EQ(t.get(0), nullptr);
  EXPECT_FALSE(fs::exists(t.path(0)));
}

}  // namespace
