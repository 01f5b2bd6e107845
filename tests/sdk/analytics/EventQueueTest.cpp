/*
 * Checks the event queue's file by closing and reopening it, as a restart would, and comparing
 * what comes back. Between the two, tests cut a line short, change a byte or add lines by hand,
 * then look at the open report and the surviving names. Inner scopes matter: they end one queue
 * before the next one opens the same path.
 */
#include "sdk/analytics/EventQueue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sdk::analytics;

namespace {

class EventQueueTest : public ::testing::Test {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("queue-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string path;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    path = (dir / "events.queue").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Asks for as many events as the queue holds, so the result is the whole queue, oldest first.
  std::vector<std::string> names(const EventQueue& q) {
    std::vector<std::string> out;
    for (auto& e : q.oldest(q.size())) out.push_back(e.name);
    return out;
  }
  // Adds no line break of its own, so a cut line stays open at the end of the file. The stream is
  // closed again on return.
  void appendRaw(const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }
};

TEST_F(EventQueueTest, TornLastLineIsDroppedAndLaterAppendsStayReadable) {
  {
    EventQueue q(100);
    ASSERT_TRUE(q.open(path).error.empty());
    for (const char* n : {"GameLaunch_com.x", "VersionNo_1.0", "DomainName_NONE"}) ASSERT_TRUE(q.append(n).durable);
  }
  // The process died while writing the fourth line.
  std::string fourth = EventQueue::encodeLine({4, "level_1_play", 0, {}, {}});
  appendRaw(fourth.substr(0, fourth.size() / 2));

  EventQueue q(100);
  QueueOpenReport r = q.open(path);
  EXPECT_EQ(r.recovered, 3u);
  EXPECT_EQ(r.droppedLines, 1u);
  EXPECT_EQ(names(q), (std::vector<std::string>{"GameLaunch_com.x", "VersionNo_1.0", "DomainName_NONE"}));
  // This append follows the torn line, so opening must have dealt with the leftover bytes first;
  // the second queue checks that from the file.
  ASSERT_TRUE(q.append("after_restart").durable);

  EventQueue again(100);
  r = again.open(path);
  EXPECT_EQ(r.droppedLines, 0u) << "the torn bytes must not glue onto the next line";
  EXPECT_EQ(names(again).back(), "after_restart");
  // Three recovered events plus the one added after the restart.
  EXPECT_EQ(again.size(), 4u);
}

TEST_F(EventQueueTest, DamagedLineInTheMiddleCostsOnlyThatLine) {
  {
    EventQueue q(100);
    ASSERT_TRUE(q.open(path).error.empty());
    // The middle name has four letters so that the search below finds the name itself, where a
    // single letter could match something else in the file.
    for (const char* n : {"a", "bbbb", "c"}) ASSERT_TRUE(q.append(n).durable);
  }
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // The name becomes Xbbb: the length and the line break stay the same, so only the content can
  // give the damage away.
  text[text.find("bbbb")] = 'X';  // a flipped byte the checksum must catch
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

  EventQueue q(100);
  EXPECT_EQ(q.open(path).droppedLines, 1u);
  EXPECT_EQ(names(q), (std::vector<std::string>{"a", "c"}));
}

TEST_F(EventQueueTest, NamesWithLineBreaksAndBackslashesRoundTrip) {
  // Besides a real line break, tab and delete character, the name holds a backslash followed by
  // x41 as plain text, which reading back must not turn into the letter A.
  const std::string odd = "cp_icon_clk_com.a\nb\\x41\t\x7f";
  {
    EventQueue q(10);
    ASSERT_TRUE(q.open(path).error.empty());
    ASSERT_TRUE(q.append(odd).durable);
  }
  EventQueue q(10);
  EXPECT_EQ(q.open(path).droppedLines, 0u);
  EXPECT_EQ(names(q), std::vector<std::string>{odd});
}

TEST_F(EventQueueTest, AcknowledgedEventsStayGoneAndIdsKeepGrowingAfterARestart) {
  {
    EventQueue q(100);
    ASSERT_TRUE(q.open(path).error.empty());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(q.append("e" + std::to_string(i)).durable);
    // Ids count up from 1, so the third oldest event has id 3, and removing through it leaves e3
    // and e4 with ids 4 and 5.
    ASSERT_TRUE(q.removeThrough(q.oldest(3).back().id));
  }
  {
    EventQueue q(100);
    ASSERT_EQ(q.open(path).recovered, 2u);
    EXPECT_EQ(names(q), (std::vector<std::string>{"e3", "e4"}));
    ASSERT_TRUE(q.removeThrough(q.oldest(2).back().id));  // everything acknowledged: no event left
  }
  // A collector may drop repeats by id, so a new event must never reuse an acknowledged id.
  EventQueue q(100);
  ASSERT_EQ(q.open(path).recovered, 0u);
  ASSERT_TRUE(q.append("e5").durable);
  // Ids 1 to 5 are used and acknowledged, so the next is 6 although the reopened queue was empty.
  EXPECT_EQ(q.oldest(1).front().id, 6u);
}

TEST_F(EventQueueTest, FullQueueDropsTheOldestFirstAndTheFileAgrees) {
  {
    EventQueue q(10);
    ASSERT_TRUE(q.open(path).error.empty());
    size_t dropped = 0;
    for (int i = 0; i < 25; ++i) dropped += q.append("e" + std::to_string(i)).droppedOldest;
    EXPECT_LE(q.size(), 10u);
    // Each event is either still queued or counted as dropped, so the two numbers must add up to
    // the 25 appended.
    EXPECT_EQ(dropped + q.size(), 25u);
    EXPECT_EQ(names(q).back(), "e24");
  }
  EventQueue q(10);
  QueueOpenReport r = q.open(path);
  EXPECT_EQ(r.droppedLines, 0u);
  EXPECT_LE(r.recovered, 10u);
  EXPECT_EQ(names(q).back(), "e24");
}

TEST_F(EventQueueTest, WithoutAPathEventsLiveInMemory) {
  EventQueue q(10);
  EXPECT_TRUE(q.open("").error.empty());
  // Without a file, durable is still true: there was no write that could fail.
  EXPECT_TRUE(q.append("x").durable);
  EXPECT_EQ(q.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

TEST_F(EventQueueTest, TimesSessionsAndModesRoundTripAndFilesWithoutThemStillRead) {
  // Lines as the game wrote them before events carried a time and a session, then before they
  // carried the run's mode.
  appendRaw(EventQueue::encodeLine({1, "GameLaunch_com.zk.schoolmissions", 0, {}, {}}));
  appendRaw(EventQueue::encodeLine({2, "level_1_play", 0, {}, {}}));
  appendRaw(EventQueue::encodeLine({3, "level_1_fail", 1798000000000, "s0", {}}));
  {
    EventQueue q(10);
    ASSERT_EQ(q.open(path).droppedLines, 0u);
    // The time needs more than 32 bits, and the tab inside the session must not be taken for the
    // end of a field.
    ASSERT_TRUE(q.append("level_1_complete", 1798000000123, "5e55\t10n", "scripted").durable);
    // A mode without a time or session: the empty fields before it must not shift it into their
    // place.
    ASSERT_TRUE(q.append("level_2_play", 0, {}, "played").durable);
  }
  EventQueue q(10);
  ASSERT_EQ(q.open(path).droppedLines, 0u);
  const auto events = q.oldest(10);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].timeMs, 0);
  EXPECT_EQ(events[1].session, "");
  EXPECT_EQ(events[2].session, "s0");
  EXPECT_EQ(events[2].mode, "");
  EXPECT_EQ(events[3].id, 4u);
  EXPECT_EQ(events[3].name, "level_1_complete");
  EXPECT_EQ(events[3].timeMs, 1798000000123);
  EXPECT_EQ(events[3].session, "5e55\t10n");
  EXPECT_EQ(events[3].mode, "scripted");
  EXPECT_EQ(events[4].mode, "played");
}
