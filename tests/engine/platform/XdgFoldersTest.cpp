// Where a player's files go, and how an install of the single-folder layout moves over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/platform/XdgFolders.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Builds a lookup that behaves like getenv over a fixed map: a name missing from the map gives
// null, while a name mapped to "" gives an empty string. The returned pointers refer to strings in
// the map captured by the lambda, so they stay valid only while that lambda lives.
EnvLookup envOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// Leaving a variable out of `env` means unset; mapping it to "" means set but empty. The two reach
// the lookup's caller differently, yet the cases expect the same default for both.
struct FolderCase {
  const char* what;
  std::map<std::string, std::string> env;
  Folders expected;
};

TEST(XdgFolders, EachKindOfFileHasItsBaseDirectory) {
  const std::vector<FolderCase> cases = {
      {"only HOME: the defaults under it",
       {{"HOME", "/home/p"}},
       {"/home/p/.config/sm", "/home/p/.local/share/sm", "/home/p/.cache/sm", "/home/p/.local/state/sm"}},
      {"every variable set",
       {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/k"},
        {"XDG_STATE_HOME", "/s"}},
       {"/c/sm", "/d/sm", "/k/sm", "/s/sm"}},
      {"relative or empty variables count as unset",
       {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "rel"}, {"XDG_CACHE_HOME", ""}},
       {"/home/p/.config/sm", "/home/p/.local/share/sm", "/home/p/.cache/sm", "/home/p/.local/state/sm"}},
      {"no home at all: one folder here", {}, {".sm", ".sm", ".sm/cache", ".sm"}},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Folders f = xdgFolders("sm", envOf(c.env));
    EXPECT_EQ(f.config, c.expected.config);
    EXPECT_EQ(f.data, c.expected.data);
    EXPECT_EQ(f.cache, c.expected.cache);
    EXPECT_EQ(f.state, c.expected.state);
  }
}

struct OldLayoutTest : ::testing::Test {
  // The process id and test name keep runs side by side out of each other's files. `root` must
  // stay declared before `folders`, whose initializer reads it.
  fs::path root = fs::temp_directory_path() / ("xdg-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folders folders{(root / "config").string(), (root / "data").string(), (root / "cache").string(),
                  (root / "state").string()};
  void TearDown() override { fs::remove_all(root); }

  // Creates missing parent folders and replaces any existing file. The temporary stream closes at
  // the end of its statement, so the text is on disk before the next call.
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // A file that cannot be opened reads as "", so comparing with non-empty text also proves the
  // file exists.
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Everything an earlier version kept in its one data folder.
  void writeOldInstall() {
    // The old single folder is the same path as the new data folder, so files that belong to data
    // are already in place.
    const fs::path d = folders.data;
    write(d / "prefs", "prefs 1\nkKEYMaxUnlockedLvl=7\n");
    write(d / "window", "prefs 1\nwidth=1600\n");
    write(d / "school-missions.log", "last run\n");
    write(d / "school-missions.log.1", "run before\n");
    write(d / "cache/ao/campus.bin", "baked light");
    write(d / "cache/level-thumbs/level-01-ab.png", "thumb");
    write(d / "analytics-queue.jsonl", "{\"event\":\"a\"}\n");
    write(d / "install-id", "1234\n");
  }
};

TEST_F(OldLayoutTest, MovesEveryFileToItsFolderOnceAndKeepsTheDataWhereItWas) {
  std::string error;
  // The target folders exist, empty, before the move, so an existing folder alone must not count
  // as a conflict.
  ASSERT_TRUE(prepareFolders(folders, error)) << error;
  writeOldInstall();
  const LayoutMove first = moveOldLayout(folders);
  // Two settings files, two logs and the two entries under cache make 6; the analytics queue and
  // install id stay put and are not counted.
  EXPECT_EQ(first.moved.size(), 6u);
  EXPECT_TRUE(first.kept.empty());
  EXPECT_EQ(read(fs::path(folders.config) / "prefs"), "prefs 1\nkKEYMaxUnlockedLvl=7\n");
  EXPECT_EQ(read(fs::path(folders.config) / "window"), "prefs 1\nwidth=1600\n");
  EXPECT_EQ(read(fs::path(folders.state) / "school-missions.log"), "last run\n");
  EXPECT_EQ(read(fs::path(folders.state) / "school-missions.log.1"), "run before\n");
  EXPECT_EQ(read(fs::path(folders.cache) / "ao/campus.bin"), "baked light");
  EXPECT_EQ(read(fs::path(folders.cache) / "level-thumbs/level-01-ab.png"), "thumb");
  EXPECT_EQ(read(fs::path(folders.data) / "analytics-queue.jsonl"), "{\"event\":\"a\"}\n");
  EXPECT_EQ(read(fs::path(folders.data) / "install-id"), "1234\n");
  for (const char* gone : {"prefs", "window", "school-missions.log", "school-missions.log.1", "cache"})
    EXPECT_FALSE(fs::exists(fs::path(folders.data) / gone)) << gone;

  const LayoutMove second = moveOldLayout(folders);
  EXPECT_TRUE(second.moved.empty() && second.kept.empty()) << "a second start has nothing to move";
}

TEST_F(OldLayoutTest, AFileAlreadyAtItsNewPlaceIsNeverReplaced) {
  writeOldInstall();
  // Level 3 at the new place against level 7 at the old one shows which file survived where.
  write(fs::path(folders.config) / "prefs", "prefs 1\nkKEYMaxUnlockedLvl=3\n");
  const LayoutMove moved = moveOldLayout(folders);
  ASSERT_EQ(moved.kept.size(), 1u);
  EXPECT_NE(moved.kept[0].find("prefs"), std::string::npos);
  EXPECT_EQ(read(fs::path(folders.config) / "prefs"), "prefs 1\nkKEYMaxUnlockedLvl=3\n");
  EXPECT_EQ(read(fs::path(folders.data) / "prefs"), "prefs 1\nkKEYMaxUnlockedLvl=7\n") << "the old one stays, not lost";
}

TEST_F(OldLayoutTest, ADataDirRunHasNothingToMove) {
  // Where a file's old and new place coincide, it must be reported neither as moved nor as kept.
  const Folders one = Folders::under((root / "one").string());
  std::string error;
  ASSERT_TRUE(prepareFolders(one, error)) << error;
  write(fs::path(one.data) / "prefs", "prefs 1\n");
  write(fs::path(one.cache) / "ao/x", "x");
  const LayoutMove moved = moveOldLayout(one);
  EXPECT_TRUE(moved.moved.empty() && moved.kept.empty());
  EXPECT_TRUE(fs::exists(fs::path(one.cache) / "ao/x"));
}

}  // namespace
