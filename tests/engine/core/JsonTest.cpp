/*
 * Checks a JSON value type from both sides: text it must refuse, and values it must read, build,
 * copy and write back. A parse returns a result that holds either a value or an error, so the
 * tests assert ok() before they read the value. Written output is compared with exact text, so
 * member order, spacing and number format are all fixed here. The tests share no state and can run
 * in any order.
 */
#include "engine/core/Json.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using eng::Json;

namespace {

struct BadText {
  const char* what;
  std::string text;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of BadText.
// It prints the label alone; the text of a deep case would put at least 100000 characters into a
// failure message.
void PrintTo(const BadText& c, std::ostream* os) { *os << c.what; }

class JsonBadTextTest : public testing::TestWithParam<BadText> {};

TEST_P(JsonBadTextTest, GivesAnErrorAndNoValue) {
  eng::JsonParseResult r = Json::parse(GetParam().text);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  // A caller that ignores the error then reads defaults, not half a document.
  EXPECT_TRUE(r.value.isNull());
}

// The balanced deep cases are well-formed JSON, so nothing but the depth limit can refuse them.
// They must come back as errors and not exhaust the stack.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonBadTextTest,
    testing::Values(BadText{"empty", ""}, BadText{"white space only", " \n "}, BadText{"garbage", "hello"},
                    BadText{"truncated object", R"({"a": [1, 2)"}, BadText{"unterminated string", R"(["abc)"},
                    BadText{"text after the document", "{} {}"}, BadText{"trailing comma", "[1,]"},
                    BadText{"invalid UTF-8 in a string", "[\"\xff\"]"}, BadText{"comment", "[1] // one"},
                    BadText{"unclosed brackets, 100000 deep", std::string(100000, '[')},
                    BadText{"balanced brackets, 100000 deep", std::string(100000, '[') + std::string(100000, ']')},
                    BadText{"objects, 100000 deep",
                            [] {
                              // Makes {"a":{"a": ... 1 ... }} with each brace closed, to show that
                              // nested objects count towards the limit as arrays do.
                              std::string t;
                              for (int i = 0; i < 100000; ++i) t += "{\"a\":";
                              return t + "1" + std::string(100000, '}');
                            }()}));

TEST(JsonTest, ParseErrorNamesTheLine) {
  eng::JsonParseResult r = Json::parse("{\n  \"a\": 1,\n  \"b\": }\n");
  EXPECT_EQ(r.error.rfind("line 3, column", 0), 0u) << r.error;
  EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << "the library's tag is not ours to show";
}

TEST(JsonTest, NestingUpToTheLimitReadsAndWritesBack) {
  // The limit is inclusive: kMaxDepth arrays parse, and the one extra pair added below is refused.
  const std::string text = std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']');
  eng::JsonParseResult r = Json::parse(text);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.dump(), text);
  EXPECT_FALSE(Json::parse("[" + text + "]").ok());
}

TEST(JsonTest, MissingMembersAndWrongTypesReadAsDefaults) {
  eng::JsonParseResult r = Json::parse(
      R"({"s": "text", "n": 2.5, "i": 7, "big": 18446744073709551615, "b": true, "nul": null, "a": [1, "x"]})");
  ASSERT_TRUE(r.ok()) << r.error;
  const Json& doc = r.value;

  EXPECT_TRUE(doc.member("absent").isNull());
  EXPECT_FALSE(doc.contains("absent"));
  EXPECT_TRUE(doc.contains("nul")) << "a null member is still a member";
  EXPECT_TRUE(doc.member("nul").isNull());
  // A lookup in something that is not an object gives null, so chains of member() need no check at
  // each step. "0" is not taken as an array index either.
  EXPECT_TRUE(doc.member("s").member("x").isNull()) << "members of a string";
  EXPECT_TRUE(doc.member("a").member("0").isNull()) << "members of an array";
  EXPECT_EQ(doc.member("absent").member("deeper").asString("d"), "d");

  EXPECT_EQ(doc.member("s").asString(), "text");
  EXPECT_EQ(doc.member("n").asString("fallback"), "fallback");
  EXPECT_EQ(doc.member("s").asNumber(-1), -1);
  EXPECT_EQ(doc.member("n").asNumber(), 2.5);
  EXPECT_EQ(doc.member("i").asNumber(), 7.0) << "integers read as numbers";
  EXPECT_EQ(doc.member("n").asInteger(-1), -1) << "2.5 is not an integer";
  EXPECT_EQ(doc.member("i").asInteger(), 7);
  // isInteger() tells the kind of number, not its range: this value is 2^64 - 1, so it is an
  // integer and yet asInteger() has to return the fallback.
  EXPECT_TRUE(doc.member("big").isInteger());
  EXPECT_EQ(doc.member("big").asInteger(-1), -1) << "does not fit a signed 64-bit integer";
  EXPECT_DOUBLE_EQ(doc.member("big").asNumber(), 18446744073709551615.0);
  EXPECT_TRUE(doc.member("b").asBool());
  EXPECT_FALSE(doc.member("i").asBool()) << "numbers are not booleans";
  EXPECT_TRUE(doc.member("s").asBool(true));

  const Json a = doc.member("a");
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.item(1).asString(), "x");
  EXPECT_TRUE(a.item(2).isNull());
  // Size counts array items or object members; the four characters of "text" count as none.
  EXPECT_EQ(doc.member("s").size(), 0u);
  EXPECT_TRUE(doc.member("s").items().empty());
  EXPECT_TRUE(a.members().empty());
  EXPECT_EQ(doc.size(), 7u);
}

TEST(JsonTest, MembersKeepDocumentOrderAndTheLastValueOfARepeatedKey) {
  eng::JsonParseResult r = Json::parse(R"({"zeta": 1, "alpha": 2, "zeta": 3, "mid": [true, null]})");
  ASSERT_TRUE(r.ok()) << r.error;
  std::string seen;
  for (const auto& [key, value] : r.value.members()) seen += key + "=" + value.dump() + ";";
  // The repeated key keeps the place of its first appearance and takes the value of its last, so
  // zeta leads with 3.
  EXPECT_EQ(seen, "zeta=3;alpha=2;mid=[true,null];");
  EXPECT_EQ(r.value.member("zeta").asInteger(), 3);
}

TEST(JsonTest, BuiltObjectRoundTrips) {
  Json events = Json::array();
  events.push(Json::object().set("id", std::uint64_t(18446744073709551615u)).set("name", "a \"quoted\"\nline"));
  events.push(Json::object().set("id", -3).set("name", ""));
  Json body = Json::object();
  body.set("apiKey", "KEY").set("events", events).set("ratio", 1.0).set("tiny", 0.1).set("huge", 1e100);
  // Setting apiKey again replaces the value where it stands, so it is still first in the output
  // and appears once.
  body.set("on", false).set("nothing", Json()).set("apiKey", "NEW");

  const std::string text = body.dump();
  EXPECT_EQ(text,
            R"({"apiKey":"NEW","events":[{"id":18446744073709551615,"name":"a \"quoted\"\nline"},)"
            R"({"id":-3,"name":""}],"ratio":1.0,"tiny":0.1,"huge":1e+100,"on":false,"nothing":null})");
  eng::JsonParseResult back = Json::parse(text);
  ASSERT_TRUE(back.ok()) << back.error;
  // Writing the parsed text again must give the same bytes. That would fail if, say, 1.0 came back
  // as the integer 1.
  EXPECT_EQ(back.value.dump(), text);
  EXPECT_EQ(back.value.member("events").item(0).member("name").asString(), "a \"quoted\"\nline");
}

TEST(JsonTest, CopiesAreIndependentValues) {
  Json original = Json::object().set("list", Json::array().push(1));
  Json copy = original;
  copy.set("extra", true);
  // member() hands out a copy, so the pushes below do not reach original.
  Json list = original.member("list");
  list.push(2);
  // The list is [1,2] at this moment, and that snapshot becomes its third item.
  list.push(list);  // an array inside itself would be a cycle; it must be a copy
  EXPECT_EQ(original.dump(), R"({"list":[1]})");
  EXPECT_EQ(copy.dump(), R"({"list":[1],"extra":true})");
  EXPECT_EQ(list.dump(), "[1,2,[1,2]]");
}

TEST(JsonTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
  Json value = Json::object().set("name\xfe", std::string_view("ok\xff"));
  // The bytes fe and ff cannot occur in UTF-8. Each becomes the three bytes of U+FFFD, in the key
  // as well as in the value, so the output can be parsed again.
  EXPECT_EQ(value.dump(), "{\"name\xef\xbf\xbd\":\"ok\xef\xbf\xbd\"}");
  EXPECT_TRUE(Json::parse(value.dump()).ok());
}

}  // namespace
