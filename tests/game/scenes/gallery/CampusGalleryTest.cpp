// The gallery's pictures are real pictures of furnished rooms: many colours, and no colour
// (a blank frame, a wall filling the view, a sky with nothing under it) over half of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "engine/net/PictureDecoder.h"

namespace {

namespace fs = std::filesystem;

struct PictureStats {
  int width = 0, height = 0;
  size_t colours = 0;
  /// Share of the pixels in the most common colour, 0..1.
  double largestShare = 0;
};

// Colours at 4 bits a channel, so the renderer's gentle gradients count as one colour and
// a wall of one paint shows up as the large region it is.
PictureStats statsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  eng::DecodedPicture p = eng::decodePicture(bytes.str(), 4096, path);
  PictureStats s;
  if (!p.texture) {
    ADD_FAILURE() << path << ": " << p.error;
    return s;
  }
  s.width = p.texture->width;
  s.height = p.texture->height;
  std::unordered_map<uint32_t, size_t> counts;
  const auto& px = p.texture->pixels;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    ++counts[(uint32_t(px[i] >> 4) << 8) | (uint32_t(px[i + 1] >> 4) << 4) | uint32_t(px[i + 2] >> 4)];
  size_t largest = 0;
  for (const auto& [c, n] : counts) largest = std::max(largest, n);
  s.colours = counts.size();
  s.largestShare = px.empty() ? 1 : double(largest) / double(px.size() / 4);
  return s;
}

TEST(CampusGallery, TakesAFurnishedPictureOfEachRoomAsked) {
  const fs::path out = fs::temp_directory_path() / ("campus-gallery-test-" + std::to_string(::getpid()));
  fs::remove_all(out);
  const std::string shots[] = {"room-Library", "room-ScienceClass", "room-Cafeteria", "yard-Gate"};
  const std::string command = std::string(SM_CAMPUS_GALLERY_EXE) +
                              " --no-levels --rooms Library,ScienceClass,Cafeteria --yards Gate --out " + out.string() +
                              " > " + (out.string() + ".log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << out.string() << ".log";
  size_t pictures = 0;
  for (const auto& e : fs::directory_iterator(out)) pictures += e.path().extension() == ".png";
  EXPECT_EQ(pictures, std::size(shots)) << "one picture per room and view asked, nothing else";
  for (const std::string& shot : shots) {
    SCOPED_TRACE(shot);
    const PictureStats s = statsOf((out / (shot + ".png")).string());
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_GE(s.colours, 64u) << "a furnished room shows many colours";
    EXPECT_LT(s.largestShare, 0.5) << "no one colour over half the frame";
  }
  fs::remove_all(out);
  fs::remove(out.string() + ".log");
}

TEST(CampusGallery, RefusesARoomOrViewThatDoesNotExist) {
  const fs::path out = fs::temp_directory_path() / ("campus-gallery-none-" + std::to_string(::getpid()));
  for (const char* ask : {"--rooms NoSuchRoom", "--yards NoSuchView"}) {
    SCOPED_TRACE(ask);
    const std::string command =
        std::string(SM_CAMPUS_GALLERY_EXE) + " --no-levels " + ask + " --out " + out.string() + " > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
  }
  EXPECT_FALSE(fs::exists(out / "room-NoSuchRoom.png"));
  fs::remove_all(out);
}

}  // namespace
