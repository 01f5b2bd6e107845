#include "engine/render/AmbientOcclusion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/HostileCacheFiles.h"

using namespace eng;
using namespace eng::render;

namespace {

Occluder box(Vec3 center, Vec3 size) {
  Occluder o;
  o.center = center;
  o.half = size * 0.5f;
  return o;
}

/// A floor with two walls meeting at the corner (-3, 3), a table in the middle.
std::vector<Occluder> room() {
  return {box({0, -0.25f, 0}, {10, 0.5f, 10}), box({-3.15f, 1.5f, 0}, {0.3f, 3, 6.6f}),
          box({0, 1.5f, 3.15f}, {6.6f, 3, 0.3f}), box({1, 0.75f, -1}, {1.2f, 0.1f, 0.8f})};
}

class AoCacheTest : public ::testing::Test {
 protected:
  // One folder per test: the tests may run side by side.
  std::string folder =
      ::testing::TempDir() + "ao-cache-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<AoPoint> points{{{0, 0, 0}, {0, 1, 0}}, {{-2.95f, 0, 2.95f}, {0, 1, 0}}, {{1, 0, -1}, {0, 1, 0}}};
  void SetUp() override { std::filesystem::remove_all(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  /// The room baked once into the folder: its occlusion, its file and the file's bytes.
  struct FirstBake {
    std::vector<uint8_t> ao;
    std::string path, bytes;
  };
  FirstBake bakeFirst() {
    AoCache first;
    first.setFolder(folder);
    AoSource source;
    FirstBake b{first.get(points, room(), source), first.pathFor(AoCache::hashInputs(points, room())), {}};
    std::ifstream in(b.path, std::ios::binary);
    b.bytes.assign(std::istreambuf_iterator<char>(in), {});
    return b;
  }
  /// A new run bakes `good` again instead of using what is in the file's place, and the run
  /// after it reads the file that run wrote.
  void expectBakedAgainThenRead(const std::vector<uint8_t>& good, const std::string& what) {
    AoSource source;
    AoCache run;
    run.setFolder(folder);
    EXPECT_EQ(run.get(points, room(), source), good) << what;
    EXPECT_EQ(source, AoSource::Baked) << what;
    AoCache after;
    after.setFolder(folder);
    after.get(points, room(), source);
    EXPECT_EQ(source, AoSource::Disk) << what << ": the rebuilt file should be valid";
  }
};

}  // namespace

// Open floor stays open; the inner corner, the floor under a table and a buried point darken,
// never to black; a wall's foot darkens more than its top.
TEST(AmbientOcclusionTest, CornersAndCoveredFloorDarkenOpenFloorDoesNot) {
  const std::vector<AoPoint> points = {
      {{4.5f, 0, -4.5f}, {0, 1, 0}},     // open floor, far from the walls
      {{-2.95f, 0, 2.95f}, {0, 1, 0}},   // the inner corner
      {{1, 0, -1}, {0, 1, 0}},           // under the table
      {{-2.9f, 0, -1}, {0, 1, 0}},       // along one wall
      {{-3, 0.05f, -1}, {1, 0, 0}},      // the wall's foot, facing the room
      {{-3, 2.8f, -1}, {1, 0, 0}},       // the wall's top
      {{-3.15f, 1, 0}, {1, 0, 0}},       // inside the wall
  };
  const std::vector<uint8_t> ao = bakeAmbientOcclusion(points, room());
  ASSERT_EQ(ao.size(), points.size());
  EXPECT_GE(ao[0], 250);
  EXPECT_LT(ao[1], 150) << "inner corner";
  EXPECT_LT(ao[2], 170) << "under the table";
  EXPECT_LT(ao[1], ao[3]) << "a corner is darker than along one wall";
  EXPECT_LT(ao[3], 230);
  EXPECT_LT(ao[4], ao[5]) << "a wall's foot is darker than its top";
  for (uint8_t v : ao) EXPECT_GT(v, 60) << "occlusion never goes black";
  EXPECT_GT(ao[6], 100) << "a buried point must not run the shading beside it dark";
  EXPECT_EQ(bakeAmbientOcclusion(points, {}), std::vector<uint8_t>(points.size(), 255));
}

// The first get bakes and writes the file; the same inputs come from memory, and from the
// file in a new cache (a new run). Other inputs are another file.
TEST_F(AoCacheTest, BakeIsReusedFromMemoryAndFromItsFile) {
  AoCache cache;
  cache.setFolder(folder);
  AoSource source;
  const std::vector<uint8_t> baked = cache.get(points, room(), source);
  EXPECT_EQ(source, AoSource::Baked);
  const std::string path = cache.pathFor(AoCache::hashInputs(points, room()));
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(cache.get(points, room(), source), baked);
  EXPECT_EQ(source, AoSource::Memory);

  AoCache nextRun;
  nextRun.setFolder(folder);
  EXPECT_EQ(nextRun.get(points, room(), source), baked);
  EXPECT_EQ(source, AoSource::Disk);

  std::vector<Occluder> moved = room();
  moved[3].center.x += 0.5f;
  EXPECT_NE(AoCache::hashInputs(points, moved), AoCache::hashInputs(points, room()));
  nextRun.get(points, moved, source);
  EXPECT_EQ(source, AoSource::Baked) << "a moved table is a new bake";
}

// A cache file that was damaged, cut short, grown, or made for other inputs is baked again
// and rewritten, never used.
TEST_F(AoCacheTest, DamagedOrForeignFilesAreBakedAgainAndRewritten) {
  const auto [good, path, bytes] = bakeFirst();
  ASSERT_GT(bytes.size(), points.size());
  const size_t last = bytes.size() - 1;
  struct Damage {
    const char* what;
    std::string content;
  };
  std::string flipped = bytes;
  flipped[last] = char(flipped[last] ^ 0x40);
  std::string otherHash = bytes;
  otherHash[9] = char(otherHash[9] ^ 1);
  const Damage cases[] = {
      {"a changed value", flipped},
      {"cut short", bytes.substr(0, bytes.size() - 2)},
      {"grown", bytes + "x"},
      {"another bake's header", otherHash},
      {"not a cache file", "hello"},
      {"empty", ""},
  };
  for (const Damage& d : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << d.content;
    }
    expectBakedAgainThenRead(good, d.what);
  }
}

// What else can stand in a bake's place is baked over, never read whole or waited on.
TEST_F(AoCacheTest, WhatStandsInABakesPlaceIsBakedAgainAndReplaced) {
  const auto [good, path, bytes] = bakeFirst();
  for (const cachetest::Hostile& h : cachetest::kHostileCacheFiles) {
    cachetest::clearHostile(path);
    h.place(path, bytes);
    expectBakedAgainThenRead(good, h.what);
  }
}

// Without a folder (or with one that cannot be written) the bake still serves the run.
TEST_F(AoCacheTest, UnwritableFolderStillServesTheBake) {
  AoCache cache;
  cache.setFolder("/proc/no-such-place/cache");
  AoSource source;
  EXPECT_EQ(cache.get(points, room(), source).size(), points.size());
  EXPECT_EQ(source, AoSource::Baked);
  cache.get(points, room(), source);
  EXPECT_EQ(source, AoSource::Memory);
}

// Bakes of earlier campuses do not pile up: past the kept number the least recently used go,
// a file read again counts as used, and nothing else in the folder is touched.
TEST_F(AoCacheTest, OnlyTheMostRecentlyUsedBakesAreKept) {
  namespace fs = std::filesystem;
  AoSource source;
  {
    AoCache first;
    first.setFolder(folder);
    first.get(points, room(), source);
  }
  AoCache named;
  named.setFolder(folder);
  const fs::path current = named.pathFor(AoCache::hashInputs(points, room()));
  std::ofstream(fs::path(folder) / "notes.txt") << "not a bake";
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> old;
  for (int i = 0; i < int(AoCache::kFilesKept) + 2; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "ao-%016x.bin", 0x100 + i);
    old.push_back(fs::path(folder) / name);
    std::ofstream(old.back()) << "an old campus";
    fs::last_write_time(old.back(), now - std::chrono::hours(100 - i));  // old[0] the least recent
  }
  fs::last_write_time(current, now - std::chrono::hours(200));  // the oldest of all, until read again

  AoCache run;
  run.setFolder(folder);
  run.get(points, room(), source);
  ASSERT_EQ(source, AoSource::Disk);
  std::vector<Occluder> moved = room();
  moved[3].center.x += 0.5f;
  run.get(points, moved, source);
  ASSERT_EQ(source, AoSource::Baked);

  size_t bakes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) bakes += entry.path().extension() == ".bin";
  EXPECT_EQ(bakes, AoCache::kFilesKept);
  EXPECT_TRUE(fs::exists(current)) << "read again, so kept";
  EXPECT_TRUE(fs::exists(run.pathFor(AoCache::hashInputs(points, moved)))) << "the new bake is kept";
  EXPECT_FALSE(fs::exists(old[0])) << "the least recently used goes";
  EXPECT_TRUE(fs::exists(old.back())) << "the most recent old one stays";
  EXPECT_TRUE(fs::exists(fs::path(folder) / "notes.txt"));
}

// Points read in place from larger records (a merged mesh's vertices) bake the same values
// and find the same file as a copy of them: a campus baked before still loads.
TEST_F(AoCacheTest, PointsReadInPlaceBakeAndHashAsTheirCopy) {
  struct Record {
    AoPoint point;
    uint32_t extra;
  };
  std::vector<Record> records;
  for (const AoPoint& p : points) records.push_back({p, 0xDEADBEEF});
  const AoPoints inPlace(records.data(), records.size(), sizeof(Record));
  EXPECT_EQ(AoCache::hashInputs(inPlace, room()), AoCache::hashInputs(points, room()));
  AoCache cache;
  cache.setFolder(folder);
  AoSource source;
  const std::vector<uint8_t> baked = cache.get(points, room(), source);
  AoCache nextRun;
  nextRun.setFolder(folder);
  EXPECT_EQ(nextRun.get(inPlace, room(), source), baked);
  EXPECT_EQ(source, AoSource::Disk);
  EXPECT_EQ(bakeAmbientOcclusion(inPlace, room()), baked);
}
