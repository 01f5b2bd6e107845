// The log and the trace carry text from outside (server bodies, status lines): whatever its bytes,
// each trace line must stay one valid UTF-8 JSON object and each log line one line of bounded size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

using namespace eng;

namespace {

struct Captured {
  Engine engine;
  std::vector<std::string> lines;
  Captured() {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& l) { lines.push_back(l); });
  }
};

std::string allBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += char(c);
  return s;
}

TEST(TraceText, EveryLineStaysValidJsonWhateverBytesArrive) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string traced;  // the text as a JSON reader gets it back
  };
  const Case cases[] = {
      {"valid UTF-8 passes unchanged", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a lone 0xff", "a\xff" "b", "a\xef\xbf\xbd" "b"},
      {"an overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"a surrogate half", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"a sequence cut at the end", "x\xe2\x82", "x\xef\xbf\xbd\xef\xbf\xbd"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"controls and quotes", std::string("\x00\x1b[31m\"\\\n", 9), std::string("\x00\x1b[31m\"\\\n", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Captured cap;
    cap.engine.trace().emit("http", {{"url", c.bytes}});
    ASSERT_EQ(cap.lines.size(), 1u);
    nlohmann::json line = nlohmann::json::parse(cap.lines[0]);  // throws on invalid UTF-8
    EXPECT_EQ(line["url"].get<std::string>(), c.traced);
  }
  Captured cap;
  cap.engine.log().info(allBytes());
  cap.engine.trace().emit("http", {{"error", allBytes()}});
  ASSERT_EQ(cap.lines.size(), 2u);
  for (const std::string& l : cap.lines) {
    EXPECT_EQ(l.find('\n'), std::string::npos);
    EXPECT_NO_THROW((void)nlohmann::json::parse(l)) << l;
  }
}

TEST(LogText, OutsideTextIsEscapedAndCutButThePrefixAndWordingStay) {
  const std::string prefix = "ZKLogsManager: GameObject: AllJsonData: ";
  struct Case {
    const char* what;
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {"a forged line", prefix + "{}\n[error] forged\r\n", prefix + "{}\\n[error] forged\\r\\n"},
      {"terminal escapes and other controls", prefix + "\x1b[2J\x07\x7f\t", prefix + "\\x1b[2J\\x07\\x7f\\t"},
      {"bytes that are not UTF-8", prefix + "\xff\xfe ok \xc3\xa9", prefix + "\\xff\\xfe ok \xc3\xa9"},
      {"short text is whole", prefix + std::string(100, 'a'), prefix + std::string(100, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(logSafeText(c.text), c.logged);
  }

  // A 15 MiB body: one line of a few kilobytes, its start kept, and a marker of what was left out.
  Captured cap;
  const std::string body(15u << 20, 'x');
  cap.engine.log().error(prefix + body);
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_LT(cap.lines[0].size(), kMaxLogTextBytes + 200);
  const std::string text = nlohmann::json::parse(cap.lines[0])["text"].get<std::string>();
  EXPECT_TRUE(text.starts_with(prefix + "xxxx")) << text.substr(0, 80);
  const size_t kept = kMaxLogTextBytes - prefix.size();
  EXPECT_TRUE(text.ends_with("... [" + std::to_string(body.size() - kept) + " more bytes cut]")) << text.substr(text.size() - 60);

  // The cut never splits a character or an escape.
  const std::string euros = logSafeText(std::string(kMaxLogTextBytes - 1, 'a') + "\xe2\x82\xac");
  EXPECT_TRUE(euros.ends_with("a... [3 more bytes cut]")) << euros.substr(euros.size() - 30);
  const std::string escapes = logSafeText(std::string(kMaxLogTextBytes - 2, 'a') + "\n");
  EXPECT_TRUE(escapes.ends_with("a\\n")) << "an escape that fits is kept";
  EXPECT_TRUE(logSafeText(std::string(kMaxLogTextBytes - 1, 'a') + "\n").ends_with("a... [1 more bytes cut]"));
}

}  // namespace
