/*
 * Exercises four small engine services through their public calls: the event list, the prefs file,
 * the check on URLs and the material names. The event test logs every call into one vector of
 * strings, so order and arguments are compared together. The prefs tests work on a real file in a
 * temporary directory: they write through one object and read back through a fresh one, so a value
 * that returns must have gone through the file. Errors are observed there as trace lines caught by
 * a listener.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/EventList.h"
#include "engine/core/Visual.h"

using namespace eng;

namespace {

// Logs its id and the event's value, so id "a" raised with 1 gives "a1". The method `other` has
// the same signature and exists to show that removal matches on the method as well as the object.
struct Listener {
  std::vector<std::string>* out;
  std::string id;
  void onEvent(int v) { out->push_back(id + std::to_string(v)); }
  void other(int) {}
};

TEST(EventListTest, AddAndRemoveDuringRaiseTakeEffectOnNextRaise) {
  EventList<int> list;
  std::vector<std::string> calls;
  Listener a{&calls, "a"}, b{&calls, "b"};
  // The empty second half of the key keeps this lambda apart from a's own onEvent entry below,
  // although both name the same object.
  list.add({&a, {}}, [&](int v) {
    calls.push_back("first" + std::to_string(v));
    list.add(&b, &Listener::onEvent);  // added mid-raise
    list.remove(&a, &Listener::onEvent);
  });
  list.add(&a, &Listener::onEvent);
  list.raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "a1"})) << "the raise in progress keeps its list";
  calls.clear();
  // The first raise already took out a's onEvent entry, so this leaves b alone. Were the lambda
  // still listed, the next raise would log "first2" and add b once more.
  list.remove(HandlerKey{&a, {}});
  list.raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"b2"}));
  list.remove(&b, &Listener::other);  // a different method of the same object is another handler
  EXPECT_EQ(list.size(), 1u);
  list.remove(&b, &Listener::onEvent);
  EXPECT_TRUE(list.empty());
  list.raise(3);  // empty list does nothing
}

class PrefsTest : public ::testing::Test {
 protected:
  // The process id keeps test programs that run at the same time out of each other's files;
  // TearDown empties the place between tests of one process.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("prefs-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PrefsTest, SurviveARestartAndKeepUnknownKeys) {
  std::string path = (dir / "prefs").string();
  {
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before open() reads it.
    std::ofstream(path) << "prefs 1\nsomeOtherKey=7\n";
    Engine e;
    e.prefs().open(path);
    EXPECT_EQ(e.prefs().getInt("kKEYMaxUnlockedLvl", 0), 0);
    e.prefs().setInt("kKEYMaxUnlockedLvl", 3);
  }
  // The first engine was destroyed with its block, so the 3 can only come from the file.
  Engine e;
  e.prefs().open(path);
  EXPECT_EQ(e.prefs().getInt("kKEYMaxUnlockedLvl", 0), 3);
  EXPECT_EQ(e.prefs().getInt("someOtherKey", 0), 7);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(PrefsTest, DamagedFileGivesDefaultsAndOneErrorLine) {
  std::string path = (dir / "prefs").string();
  // The escape ends at 'g', which is no hex digit: the value is the byte 1 followed by "garbage".
  std::ofstream(path) << "prefs 1\nkKEYMaxUnlockedLvl=\x01garbage\n";
  Engine e;
  std::vector<std::string> lines;
  // Has to be set before open(), which is where the damage is reported.
  e.trace().setListener([&](const std::string& l) { lines.push_back(l); });
  e.prefs().open(path);
  EXPECT_EQ(e.prefs().getInt("kKEYMaxUnlockedLvl", 5), 5);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"level\":\"error\""), std::string::npos);
  e.prefs().setInt("k", 1);  // a write after damage replaces the file with a sound one
  // Shares the engine's log and trace, so an error while rereading would land in `lines` too and
  // raise the count below to 2.
  Prefs reread(e.log(), e.trace());
  reread.open(path);
  EXPECT_EQ(reread.getInt("k", 0), 1);
  auto errors = std::count_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.find("\"level\":\"error\"") != std::string::npos; });
  EXPECT_EQ(errors, 1) << "the rewritten file reads back without a new error";
}

// A key holding '=' or a line break would write a line that reads back as another key (or
// several): such keys are refused with an error, and the file keeps only what was meant.
TEST_F(PrefsTest, KeysHoldingAnEqualsSignOrALineBreakAreRefused) {
  std::string path = (dir / "prefs").string();
  Engine e;
  std::vector<std::string> lines;
  e.trace().setListener([&](const std::string& l) { lines.push_back(l); });
  e.prefs().open(path);
  e.prefs().setInt("good", 1);
  // Written as it stands, the first key with the value 7 would become the two lines
  // "kKEYMaxUnlockedLvl=20" and "x=7". The empty key is refused as well.
  const char* bad[] = {"kKEYMaxUnlockedLvl=20\nx", "a=b", "line\nbreak", "carriage\rreturn", "=", "\n", ""};
  for (const char* key : bad) {
    SCOPED_TRACE(key);
    const size_t before = lines.size();
    e.prefs().setInt(key, 7);
    EXPECT_EQ(e.prefs().getInt(key, -1), -1) << "refused, not stored";
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("\"level\":\"error\""), std::string::npos) << lines.back();
  }
  // Drops the errors of the refusals, so whatever is in `lines` afterwards comes from the reread.
  // The message on the check below calls front() only when the check fails, that is, when there is
  // a line.
  lines.clear();
  Prefs reread(e.log(), e.trace());
  reread.open(path);
  EXPECT_TRUE(lines.empty()) << "the file reads back cleanly: " << lines.front();
  EXPECT_EQ(reread.getInt("good", 0), 1);
  for (const char* key : {"kKEYMaxUnlockedLvl", "a", "b", "x", "line", "break", "carriage", "return"})
    EXPECT_FALSE(reread.hasKey(key)) << key << " came from a refused key";
}

TEST(ApplicationTest, RefusesUnsafeUrls) {
  EXPECT_TRUE(Application::isOpenableUrl("https://store.example/store/apps/details?id=a.b"));
  EXPECT_TRUE(Application::isOpenableUrl("market://details?id=a.b"));
  EXPECT_FALSE(Application::isOpenableUrl("file:///etc/passwd"));
  // An accepted scheme at the start is not enough: this URL has a line break further on, and the
  // next one has a dash before its scheme.
  EXPECT_FALSE(Application::isOpenableUrl("https://x.example/\n--evil"));
  EXPECT_FALSE(Application::isOpenableUrl("-https://x"));
}

}  // namespace

TEST(MaterialNamesTest, EveryMaterialReadsBackFromItsNameAndUnknownNamesAreRefused) {
  // Relies on the enum running from 0 without gaps and on Cloth being its last value; a material
  // added after Cloth needs a new bound here. Two materials sharing a name would fail, as the
  // lookup can return only one of them.
  for (int i = 0; i <= static_cast<int>(Material::Cloth); ++i) {
    const auto m = static_cast<Material>(i);
    EXPECT_EQ(materialByName(materialName(m)), m) << materialName(m);
  }
  EXPECT_EQ(materialByName("floor-tiles"), Material::FloorTiles);
  EXPECT_FALSE(materialByName("Brick").has_value());
  EXPECT_FALSE(materialByName("").has_value());
}
