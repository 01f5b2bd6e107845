// A store or web page that cannot be opened tells the player so, and the trace
// says why: no opener program at all, or one that ends with an error. An
// opener that succeeds says nothing.
#include "game/hud/NoticeBoard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"

namespace {

class Notice : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("notice-" + std::to_string(::getpid()));
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  eng::Engine engine;
  std::vector<std::string> trace;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    ::setenv("PATH", dir.c_str(), 1);
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& l) { trace.push_back(l); });
    engine.app().setHeadless(false);  // the real opener path
    game::hud::installNoticeBoard(engine);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  void fakeOpener(int exitStatus) {
    const auto path = dir / "xdg-open";
    std::ofstream(path) << "#!/bin/sh\nexit " << exitStatus << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  game::hud::NoticeBoard& board() { return *engine.system<game::hud::NoticeBoard>(); }
  // Frames on the wall clock until a notice shows or `seconds` pass: the opener is a real process.
  std::string waitForNotice(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (board().shown().empty() && std::chrono::steady_clock::now() < until) {
      engine.tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return board().shown();
  }
  bool traced(const std::string& part) {
    for (const auto& l : trace)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Notice, NoOpenerProgramShowsTheStoreNoticeAndTracesWhy) {
  ASSERT_TRUE(engine.app().openUrl("market://details?id=com.example.game"));
  EXPECT_EQ(waitForNotice(1), "Could not open the store page");
  EXPECT_TRUE(traced("\"failed\":\"market://details?id=com.example.game\""));
  EXPECT_TRUE(traced("no program to open it"));
  // It goes away by itself.
  engine.runFor(game::hud::NoticeBoard::kShowSeconds + 0.1);
  EXPECT_EQ(board().shown(), "");
}

TEST_F(Notice, AnOpenerThatFailsIsReportedWhenItEndsAndOneThatWorksIsNot) {
  fakeOpener(4);
  ASSERT_TRUE(engine.app().openUrl("https://example.com/privacy"));
  EXPECT_EQ(waitForNotice(5), "Could not open the page");
  EXPECT_TRUE(traced("exit status 4"));

  engine.runFor(game::hud::NoticeBoard::kShowSeconds + 0.1);
  trace.clear();
  fakeOpener(0);
  ASSERT_TRUE(engine.app().openUrl("https://example.com/store/apps/details?id=a.b"));
  EXPECT_EQ(waitForNotice(1), "");
  EXPECT_FALSE(traced("\"failed\""));
}

TEST(NoticeText, StorePagesAreNamedAsSuch) {
  EXPECT_EQ(game::hud::couldNotOpenText("market://details?id=a.b"), "Could not open the store page");
  EXPECT_EQ(game::hud::couldNotOpenText("https://play.example/store/apps/developer?id=x"), "Could not open the store page");
  EXPECT_EQ(game::hud::couldNotOpenText("https://example.com/privacy"), "Could not open the page");
}

}  // namespace
