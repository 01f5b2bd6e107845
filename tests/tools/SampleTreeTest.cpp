// The sample publisher tree: the parts of it other code relies on, and the
// server's own path and groups-file rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/publisher-server/GroupsFile.h"
#include "tools/publisher-server/PublisherTree.h"

using namespace publisher;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(SM_SOURCE_DIR) / "assets/publisher";
const fs::path kPictures = SM_PUBLISHER_BUILD_ROOT;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SampleTree, EveryCatalogueGameHasItsThreePicturesAndOurGameIsInItsOwnGroup) {
  auto groups = GroupsFile::parse(readAll(kAssets / "CrossPromotion/groups.txt"));
  EXPECT_TRUE(groups.warnings().empty()) << groups.warnings().front();
  EXPECT_EQ(groups.groupOf("com.zk.schoolmissions"), "Group1");
  EXPECT_EQ(groups.switchOf("com.zk.schoolmissions"), "1");

  auto catalogue = nlohmann::json::parse(readAll(kAssets / "CrossPromotion/MoreApps.json"));
  const auto& own = catalogue.at("Group1");
  EXPECT_GE(own.size(), 4u);
  EXPECT_NE(std::find(own.begin(), own.end(), "com.zk.schoolmissions"), own.end())
      << "the game's own package belongs in its group's list, which the client skips";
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

TEST(PublisherPaths, RequestPathsAreNormalizedAndEscapesRefused) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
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
  EXPECT_EQ(g.switchOf("com.b"), "0");
  ASSERT_EQ(g.warnings().size(), 3u);
  EXPECT_TRUE(g.warnings()[0].starts_with("g.txt:3: ")) << g.warnings()[0];
  EXPECT_TRUE(g.warnings()[2].starts_with("g.txt:5: ")) << g.warnings()[2];
}

}  // namespace
