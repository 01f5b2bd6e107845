// The sample publisher tree: the parts of it other code relies on, and the
// server's own path and groups-file rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/publisher-server/GroupsFile.h"
#include "tools/publisher-server/PublisherTree.h"

using namespace publisher;
namespace fs = std::filesystem;

namespace {

// The tree tests read two places: the source assets, for the groups, catalogue and config, and the
// build's output, for the pictures. They tie the two together by requiring pictures for each
// package the catalogue names, then decode the pictures to check their sizes and the icons' look.
// The path and groups-file tests touch no files and pass strings straight to the server's own
// parsing functions.
const fs::path kAssets = fs::path(SM_SOURCE_DIR) / "assets/publisher";
const fs::path kPictures = SM_PUBLISHER_BUILD_ROOT;

// A file that cannot be opened gives an empty string. For the JSON files that makes the parse
// throw, which fails the test.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SampleTree, EveryCatalogueGameHasItsThreePicturesAndOurGameIsInItsOwnGroup) {
  auto groups = GroupsFile::parse(readAll(kAssets / "CrossPromotion/groups.txt"));
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(groups.warnings().empty()) << groups.warnings().front();
  EXPECT_EQ(groups.groupOf("com.zk.schoolmissions"), "Group1");
  EXPECT_EQ(groups.switchOf("com.zk.schoolmissions"), "1");

  auto catalogue = nlohmann::json::parse(readAll(kAssets / "CrossPromotion/MoreApps.json"));
  const auto& own = catalogue.at("Group1");
  EXPECT_GE(own.size(), 4u);
  EXPECT_NE(std::find(own.begin(), own.end(), "com.zk.schoolmissions"), own.end())
      << "the game's own package belongs in its group's list, which the client skips";
  // Goes through all groups, not just the game's own.
  for (auto& [group, games] : catalogue.items())
    for (const auto& g : games) {
      const std::string q = g.get<std::string>();
      for (auto rel : {"Icons/" + q + ".png", "Interstitials/" + q + ".jpg", "Banner/" + q + ".jpg"})
        EXPECT_TRUE(fs::is_regular_file(kPictures / "CrossPromotion" / rel)) << group << ": " << rel;
    }

  auto config = nlohmann::json::parse(readAll(kAssets / "ZKAnalytics/com.zk.schoolmissions.json"));
  EXPECT_EQ(config.at("AnalyticsEnabled"), true);
  EXPECT_EQ(config.at("DebugMode"), false);
  EXPECT_TRUE(config.at("AnalyticsIDs").at("FlurryID").is_string());
  EXPECT_TRUE(config.at("AnalyticsIDs").at("OneSignalID").is_string());
}

// The drawn pictures are what the client lays out: the sizes its layouts were made for, and an
// icon that is a picture on a rounded square (see-through corners), not a flat tile.
TEST(SampleTree, PicturesHaveTheirLayoutSizesAndIconsAreDrawnOnRoundedSquares) {
  struct Kind {
    const char* folder;
    const char* ext;
    int width, height;
  };
  const Kind kinds[] = {{"Icons", "png", 128, 128}, {"Interstitials", "jpg", 800, 480}, {"Banner", "jpg", 640, 100}};
  int games = 0;
  for (const auto& entry : fs::directory_iterator(kPictures / "CrossPromotion" / "Icons")) {
    // stem() drops only the last extension, so "com.zk.busdriver.png" gives "com.zk.busdriver".
    const std::string package = entry.path().stem().string();
    ++games;
    for (const Kind& k : kinds) {
      SCOPED_TRACE(package + " " + k.folder);
      const fs::path file = kPictures / "CrossPromotion" / k.folder / (package + "." + k.ext);
      int w = 0, h = 0, n = 0;
      // Asking for 4 channels gives RGBA for the JPEGs too, so a pixel is always four bytes here.
      unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
      ASSERT_NE(px, nullptr) << file;
      EXPECT_EQ(w, k.width);
      EXPECT_EQ(h, k.height);
      if (std::string(k.folder) == "Icons") {
        EXPECT_EQ(px[3], 0) << "top-left corner see-through";
        // For a 128 by 128 icon this is (16384 - 1) * 4 + 3 = 65535, the last byte of the buffer
        // and the alpha of the last pixel.
        EXPECT_EQ(px[(size_t(w) * size_t(h) - 1) * 4 + 3], 0) << "bottom-right corner see-through";
        // Only fully opaque pixels count, so the blended edge of the rounded square cannot make a
        // flat tile look colourful.
        std::set<uint32_t> colours;
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
          if (px[i * 4 + 3] == 255) colours.insert(uint32_t(px[i * 4]) << 16 | uint32_t(px[i * 4 + 1]) << 8 | px[i * 4 + 2]);
        EXPECT_GE(colours.size(), 64u) << "a drawn picture, not a few flat colours";
      }
      stbi_image_free(px);
    }
  }
  // Without this an empty Icons folder would pass, since the loop would check nothing.
  EXPECT_GE(games, 5);
}

TEST(PublisherPaths, RequestPathsAreNormalizedAndEscapesRefused) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // A trailing ".." leaves a path ending in a slash, and doubled slashes collapse. Climbing above
  // the root, a backslash, a missing leading slash and an empty path are each refused.
  const Case cases[] = {
      {"/CrossPromotion/MoreApps.json", "/CrossPromotion/MoreApps.json"},
      {"//CrossPromotion/./Icons/../MoreApps.json", "/CrossPromotion/MoreApps.json"},
      {"/CrossPromotion/", "/CrossPromotion/"},
      {"/CrossPromotion/Icons/..", "/CrossPromotion/"},
      {"/", "/"},
      {"/..", nullptr},
      {"/CrossPromotion/../../etc/passwd", nullptr},
      {"CrossPromotion/MoreApps.json", nullptr},
      {"/Icons\\..\\..\\x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    NormalizedPath p = normalizeRequestPath(c.in);
    EXPECT_EQ(p.invalid, c.out == nullptr);
    if (c.out) {
      EXPECT_EQ(p.path, c.out);
    }
  }
  // The explicit length keeps the NUL byte in the string; built from the literal alone, it would
  // end at "/a" and test nothing.
  EXPECT_TRUE(normalizeRequestPath(std::string("/a\0b", 4)).invalid);
}

TEST(GroupsFileFormat, BadAndRepeatedLinesAreReportedAndSkipped) {
  auto g = GroupsFile::parse(
      "# comment\n"
      "com.a  Group1  1   # trailing comment\n"
      "com.b  Group2\n"
      "com.c  \"Group3\"  1\n"
      "com.a  Group9  0\n",
      "g.txt");
  EXPECT_EQ(g.size(), 1u);
  EXPECT_EQ(g.groupOf("com.a"), "Group1");
  EXPECT_EQ(g.switchOf("com.a"), "1");
  EXPECT_EQ(g.groupOf("com.c"), "");
  // A package without an entry reads as switched off, and its group as empty.
  EXPECT_EQ(g.switchOf("com.b"), "0");
  ASSERT_EQ(g.warnings().size(), 3u);
  // Line numbers start at 1 and count the comment line, so the com.b line is number 3.
  EXPECT_TRUE(g.warnings()[0].starts_with("g.txt:3: ")) << g.warnings()[0];
  EXPECT_TRUE(g.warnings()[2].starts_with("g.txt:5: ")) << g.warnings()[2];
}

}  // namespace
