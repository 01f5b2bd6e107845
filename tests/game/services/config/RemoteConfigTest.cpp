/*
 * Launches the configuration objects against a local HTTP server and checks what a start leaves
 * behind: tagged log lines, the manager's fields, the populate callback, the analytics events and
 * the requests the server saw. A table row changes the server's answer, the packaged copy or the
 * domain before launch() builds the objects and runs one frame. The outcome is compared straight
 * after that frame, so the request has to finish inside it. The remaining tests call the parsing,
 * number-formatting and domain helpers directly, or look at time-out and repeat-launch behaviour
 * the table leaves out.
 */
#include <ostream>
#include <regex>

#include "engine/net/WebRequest.h"
#include "game/services/config/ZKConstants.h"
#include "game/services/config/ZKUtils.h"
#include "tests/game/services/config/ConfigFixture.h"

using namespace configtest;

namespace {

const std::string M = "ZKAnalyticsManager: ";
const std::string S = "ZKAnalyticsServerController: ";
const std::string O = "Object: ";  // the manager's scene object
const std::string kOff = "I " + M + "Analytics are disabled From Server";
const std::string kNotFound = "E " + S + "Package Name: com.zk.schoolmissions.json not Found On Server";
const std::vector<std::string> kStartupEvents = {"GameLaunch_com.zk.schoolmissions", "VersionNo_1.0",
                                                 "DomainName_ZEKORA_DOT_COM"};

// Rows fill this by position, so reordering the fields silently changes what they expect. The
// defaults describe a launch that asked the server once and applied nothing; a row that ends
// early, such as {lines, true, 1, true}, still expects one request.
struct Outcome {
  std::vector<std::string> lines;
  bool analyticsOn = false;
  int raised = 0;
  /// The start-up events reach the SDK (it was started with the document's key).
  bool sent = false;
  // Means that the fixture's server recorded exactly one request, not that one was attempted. The
  // refused-connection row sets it to false because its request goes to another port.
  bool requested = true;
};

struct Case {
  const char* name;
  std::function<void(ConfigFixture&)> arrange;
  Outcome expect;
};

// The row's name, so a failing row reads as itself rather than as the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// With analytics off, each of the three start-up events is refused with its own kOff line. These
// come after the configuration lines, so a row listing three lines expects six in total.
std::vector<std::string> withOffEvents(std::vector<std::string> lines) {
  lines.insert(lines.end(), 3, kOff);
  return lines;
}

std::string jsonString(const std::string& doc) { return "I " + M + "jsonString: " + doc; }
std::string allJson(const std::string& doc) { return "I " + O + "AllJsonData: " + doc; }

// DebugMode is true here while the test expects it to stay false, so a document that says "off"
// but still has its other fields applied makes the row fail.
const std::string kDisabledDoc = R"({"AnalyticsEnabled": false, "DebugMode": true, "AnalyticsIDs": {"FlurryID": "K"}})";
const std::string kYesDoc = R"({"AnalyticsEnabled": "yes", "AnalyticsIDs": {"FlurryID": "K"}})";
const std::string kNoIdsDoc = R"({"AnalyticsEnabled": true})";

const Case kCases[] = {
    {"NoDomain",
     [](ConfigFixture& f) {
       // The packaged copy would switch analytics on, but no jsonString line is expected: without
       // a domain the launch stops before both the server and the packaged copy.
       f.engine->app().info().domain = "NONE";
       f.packaged(kEnabledDocument);
     },
     {withOffEvents({"E " + S + "Dear Developer Select Domain Name"}), false, 0, false, false}},
    {"NotFoundReadsThePackagedCopy",
     [](ConfigFixture& f) {
       // A 404 gives two error lines, one from the scene object and one naming the missing
       // package, and then falls back to the packaged copy. Failures without an HTTP answer, as in
       // the next two rows, give a single line.
       f.status = 404;
       f.packaged(kEnabledDocument);
     },
     {{"E " + O + "*", kNotFound, jsonString(kEnabledDocument), "I " + M + "Analytics are enabled From Server Side"},
      true, 1, true}},
    {"ConnectionRefusedReadsThePackagedCopy",
     [](ConfigFixture& f) {
       f.engine->app().info().publisherBase = "http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/";
       f.packaged(kEnabledDocument);
     },
     {{"E " + S + "*", jsonString(kEnabledDocument), "I " + M + "Analytics are enabled From Server Side"}, true, 1,
      true, false}},
    {"TimeOutReadsThePackagedCopy",
     [](ConfigFixture& f) {
       // The server records the request before it sleeps, so the row still expects one request
       // although the client gives up 1.7 s before the answer.
       f.delay = std::chrono::milliseconds(2000);
       // Has to be set before launch(), which sends the request. At the default of 10 s the answer
       // after 2 s would arrive and be applied, and the packaged copy would never be read.
       ZKAnalyticsServerController::Instance()->timeoutSeconds = 0.3;
       f.packaged(kEnabledDocument);
     },
     {{"E " + S + "*", jsonString(kEnabledDocument), "I " + M + "Analytics are enabled From Server Side"}, true, 1,
      true}},
    {"AnswerThatIsNotJsonKeepsTheEditorValues",
     [](ConfigFixture& f) {
       // Sent with status 200, so it counts as an answer. The packaged copy stands in for a failed
       // request, not for an unreadable answer, and analytics stay off.
       f.body = "<html>oops</html>";
       f.packaged(kEnabledDocument);
     },
     {withOffEvents({allJson("<html>oops</html>"), "E " + O + "Error in json response format"}), false, 0, false}},
    {"AnswerOverTheSizeLimitIsAnAnswerThatIsNotJson",
     [](ConfigFixture& f) {
       // A document that would switch analytics on, padded past the limit: neither it nor the
       // packaged copy is applied.
       f.body = kEnabledDocument + std::string(eng::NetLimits::kMaxBodyBytes, ' ');
       // The logged text is empty, so the oversized body is dropped whole. Cutting it at the limit
       // would leave the valid document followed by spaces, which would parse and switch analytics
       // on.
       f.packaged(kEnabledDocument);
     },
     {withOffEvents({allJson(""), "E " + O + "Error in json response format"}), false, 0, false}},
    {"AnalyticsOffAppliesNothingElse",
     [](ConfigFixture& f) { f.body = kDisabledDoc; },
     {withOffEvents({allJson(kDisabledDoc), "I " + M + "Analytics are Disabled From Server Side"}), false, 0, false}},
    {"YesCountsAsTrue",
     [](ConfigFixture& f) { f.body = kYesDoc; },
     {{allJson(kYesDoc), "I " + M + "Analytics are enabled From Server Side"}, true, 1, true}},
    {"MissingIdsStillRaisesTheEvent",
     [](ConfigFixture& f) { f.body = kNoIdsDoc; },
     {{allJson(kNoIdsDoc), "I " + M + "Analytics are enabled From Server Side",
       "E " + S + "Error in json response format", "I " + M + "Flurry Id empty", "I " + M + "Flurry Id empty",
       "I " + M + "Flurry Id empty", "I " + M + "Flurry Id empty"},
      true, 1, false}},
    {"PackagedCopyMissing",
     [](ConfigFixture& f) {
       f.status = 404;
       f.packaged(std::nullopt);
     },
     {withOffEvents({"E " + O + "*", kNotFound, "E " + M + "ReadJsonAdsDataFromFile() Analytics Json Data Not Found"}),
      false, 0, false}},
    {"PackagedCopyNotJsonResetsEverything",
     [](ConfigFixture& f) {
       // The packaged text is logged before it is parsed, which is why the jsonString line appears
       // even for text that is then rejected.
       f.status = 404;
       f.packaged("not json {");
     },
     {withOffEvents({"E " + O + "*", kNotFound, jsonString("not json {")}), false, 0, false}},
};

class RemoteConfigTest : public ConfigFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(RemoteConfigTest, FailureTableRow) {
  const Case& c = GetParam();
  c.arrange(*this);
  int raised = 0;
  // Added before launch() because the callback is raised during it. The callback list is static,
  // so the handler stays registered until the fixture's TearDown clears the list.
  ZKAnalyticsServerController::onPopulateZKAdsParmsCallback.add(eng::HandlerKey{&raised, {}}, [&] { ++raised; });
  ZKAnalyticsManager& m = launch([](ZKAnalyticsManager& m) {
    // Editor values a reset must clear, and that an unapplied document must leave alone.
    m._DebugMode = false;
    m._adAnalyticsIDS._OneSignalID = "EDITOR";
  });

  expectLines(zkLines(), c.expect.lines);
  EXPECT_EQ(m._AnalyticsEnabled, c.expect.analyticsOn);
  // Holds for all rows: the applied documents have DebugMode false or leave it out, and the one
  // with true is the disabled document, which must not be applied.
  EXPECT_FALSE(m._DebugMode);
  EXPECT_EQ(raised, c.expect.raised);
  EXPECT_EQ(sentEvents(), c.expect.sent ? kStartupEvents : std::vector<std::string>{});
  auto* agent = sdk::analytics::Agent::active();
  EXPECT_EQ(agent != nullptr, c.expect.sent);
  if (agent) {
    // The key comes from whichever document was applied, "FLURRYKEY" or "K". The fallback text
    // turns a null id into a readable mismatch instead of an exception.
    EXPECT_EQ(agent->apiKey(), m._adAnalyticsIDS._FlurryID.value_or("(null)"));
    EXPECT_TRUE(agent->options().crashReporting);
    EXPECT_EQ(agent->options().logLevel, sdk::analytics::LogLevel::Verbose);
  }
  EXPECT_EQ(requestCount(), c.expect.requested ? 1u : 0u);
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
// SetUp also uses the test name in its temporary directory path.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteConfigTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class RemoteConfigDetailsTest : public ConfigFixture {};

TEST_F(RemoteConfigDetailsTest, FieldsFollowTheAppliedDocumentOrTheReset) {
  // Mixes the accepted forms: booleans as text in any case, and a number as an id, which is stored
  // as the text "42". FlurryID is left out on purpose.
  body = R"({"AnalyticsEnabled": "True", "DebugMode": "FALSE", "AnalyticsIDs": {"OneSignalID": 42}})";
  ZKAnalyticsManager& m = launch([](ZKAnalyticsManager& m) { m._DebugMode = true; });
  EXPECT_TRUE(m._AnalyticsEnabled);
  EXPECT_FALSE(m._DebugMode);
  EXPECT_EQ(m._adAnalyticsIDS._FlurryID, std::nullopt) << "a missing id is null, not the old value";
  EXPECT_EQ(m._adAnalyticsIDS._OneSignalID, std::optional<std::string>("42"));

  // The packaged copy's reset path, applied to the same manager.
  m._AnalyticsEnabled = m._DebugMode = true;
  ZKAnalyticsServerController::Instance()->populateZKAnalyticsParamsFromFile("[broken", m);
  EXPECT_FALSE(m._AnalyticsEnabled);
  EXPECT_FALSE(m._DebugMode);
  // A reset leaves ids as empty strings, whereas an id missing from a valid document becomes null.
  // Code that reads the ids meets both forms.
  EXPECT_EQ(m._adAnalyticsIDS._FlurryID, std::optional<std::string>(""));
  EXPECT_EQ(m._adAnalyticsIDS._OneSignalID, std::optional<std::string>(""));
}

TEST_F(RemoteConfigDetailsTest, TheTenSecondTimeOutGivesUpOnAServerThatAnswersAfterEleven) {
  // The row above shortens the time-out; this one holds the main thread for the real one, once.
  EXPECT_EQ(ZKAnalyticsServerController::Instance()->timeoutSeconds, 10);
  delay = std::chrono::seconds(11);
  packaged(kEnabledDocument);
  const auto started = std::chrono::steady_clock::now();
  ZKAnalyticsManager& m = launch();
  const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // launch() blocks until the request ends, so its duration is the time-out. The lower bound
  // leaves half a second for timer tolerance, and the upper one stays below the server's 11 s.
  EXPECT_GE(held, 9.5);
  EXPECT_LT(held, 10.9) << "the answer after 11 s must not be waited for";
  expectLines(zkLines(), {"E " + S + "*", jsonString(kEnabledDocument), "I " + M + "Analytics are enabled From Server Side"});
  EXPECT_TRUE(m._AnalyticsEnabled);
}

TEST_F(RemoteConfigDetailsTest, LenientBooleans) {
  struct Row {
    const char* text;
    bool value;
  };
  // Just the empty text and "false" in any case read as false; everything else, even "0" and "no",
  // reads as true. The first element must name Row, since the list's type is deduced from it.
  for (Row r : {Row{"true", true}, {"True", true}, {"TRUE", true}, {"false", false}, {"FaLsE", false}, {"", false},
                {"1", true}, {"yes", true}, {"0", true}, {"no", true}})
    EXPECT_EQ(ZKAnalyticsServerController::readBool(r.text), r.value) << '"' << r.text << '"';
  // Documents that are not one JSON object are no document at all.
  for (const char* text : {"", "42", "[1]", "\"text\"", "{\"a\":", "null"})
    EXPECT_FALSE(ZKAnalyticsServerController::parseDocument(text)) << text;
  auto doc = ZKAnalyticsServerController::parseDocument(R"({"AnalyticsEnabled": null, "AnalyticsIDs": []})");
  ASSERT_TRUE(doc);
  EXPECT_FALSE(doc->AnalyticsEnabled) << "null reads as missing";
  EXPECT_FALSE(doc->hasAnalyticsIDs) << "ids must be an object";
}

TEST_F(RemoteConfigDetailsTest, EachLaunchAsksForThePackageWithAFreshRandomValue) {
  launch();
  // Same order as TearDown: the engine goes before the static instances are reset. The server
  // keeps running, so both launches are recorded in the same lists.
  engine.reset();
  resetServiceLayer();
  engine = makeEngine();
  launch();
  // Checked before the lock below, because requestCount() takes the same non-recursive mutex and
  // would deadlock under it. It is an ASSERT because the entries are indexed next.
  ASSERT_EQ(requestCount(), 2u);
  std::lock_guard lock(serverMutex);
  EXPECT_EQ(requestedPaths[0], "/ZKAnalytics/com.zk.schoolmissions.json");
  // Short single-precision text: at most seven significant digits, no exponent in 0..100 but for tiny values.
  std::regex shortFloat(R"(^(100|[0-9]{1,2}(\.[0-9]{1,6})?|0\.[0-9]{1,7}|[0-9]\.[0-9]{0,6}e-[0-9]{2})$)");
  for (const auto& v : randomValues) EXPECT_TRUE(std::regex_match(v, shortFloat)) << v;
  EXPECT_NE(randomValues[0], randomValues[1]);
}

TEST(RandomQueryTest, NumbersAreWrittenInShortSinglePrecisionText) {
  struct Row {
    float value;
    const char* text;
  };
  // Seven significant digits without trailing zeros: 33.333332f becomes "33.33333", and 0.1f stays
  // "0.1" instead of showing its binary remainder.
  for (Row r : {Row{0.0f, "0"}, {100.0f, "100"}, {42.5f, "42.5"}, {33.333332f, "33.33333"}, {0.1f, "0.1"},
                {99.99999f, "99.99999"}})
    EXPECT_EQ(ZKAnalyticsServerController::formatSingle(r.value), r.text);
  for (int i = 0; i < 1000; ++i) {
    float r = ZKAnalyticsServerController::drawRandomPercent();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 100.0f);
  }
}

TEST(ZKUtilsTest, DomainsMapToTheirBaseAddresses) {
  // The static lookups below are never handed this engine, yet they read its publisherBase, as the
  // last checks show.
  eng::Engine engine;
  EXPECT_EQ(ZKUtils::GetDomainStringFromEnum(DomainName::NONE), "");
  EXPECT_EQ(ZKUtils::GetDomainStringFromEnum(DomainName(7)), "");
  EXPECT_EQ(ZKUtils::GetDomainStringFromEnum(DomainName(-1)), "");
  const std::pair<DomainName, const std::string*> rows[] = {
      {DomainName::ZEKORA_DOT_COM, &ZKConstants::KEY_ZEKORA_DOT_COM},
      {DomainName::BRELLIX_DOT_COM, &ZKConstants::KEY_BRELLIX_DOT_COM},
      {DomainName::MOVANTE_DOT_COM, &ZKConstants::KEY_MOVANTE_DOT_COM},
      {DomainName::TULSENTRA_DOT_COM, &ZKConstants::KEY_TULSENTRA_DOT_COM},
  };
  for (auto [domain, base] : rows) {
    EXPECT_EQ(ZKUtils::GetDomainStringFromEnum(domain), *base);
    EXPECT_EQ(base->rfind("https://", 0), 0u) << *base;
    EXPECT_EQ(base->back(), '/') << *base;
    EXPECT_EQ(ZKUtils::ParseDomainName(ZKUtils::GetDomainEnumName(domain)), domain);
  }
  EXPECT_NE(ZKConstants::KEY_ZEKORA_DOT_COM, ZKConstants::KEY_TULSENTRA_DOT_COM);
  // Comes after the table because a set base replaces the address of whichever domain is chosen.
  // It is given without a final slash to show that one is added.
  engine.app().info().publisherBase = "http://127.0.0.1:8080";
  EXPECT_EQ(ZKUtils::GetDomainStringFromEnum(DomainName::MOVANTE_DOT_COM), "http://127.0.0.1:8080/");
  EXPECT_EQ(ZKUtils::GetDomainStringFromEnum(DomainName::NONE), "") << "a local server does not choose a domain";
  EXPECT_EQ(ZKUtils::ParseDomainName("zekora_dot_com"), std::nullopt);
}

}  // namespace
