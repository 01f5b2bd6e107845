// The catalogue client against a publisher server on 127.0.0.1: the order of the protocol's
// requests, where a fetch stops, what each list holds, and which catalogue entries never
// reach an address.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "tests/game/services/crosspromo/CrossPromoFixture.h"

using namespace cptest;
using configtest::expectLines;

namespace {

// Text that follows the "ZKLogsManager: " tag, which zkLines() has already cut off; an expected
// line is therefore "I " or "E ", then this, then the message.
const std::string C = "CrossPromotionServerController: ";
const std::string kGroupPath = "/CrossPromotion/GroupsController.php";
const std::string kSwitchPath = "/CrossPromotion/EnableController.php";
const std::string kCataloguePath = "/CrossPromotion/MoreApps.json";

// These three builders must match the log to the letter, including the capital in "Banner" alone,
// because the lines are compared whole.
std::string iconStart(const std::string& p) { return "I " + C + "icon Loading start For Package .... " + p; }
std::string interStart(const std::string& p) { return "I " + C + "interstitial Loading start For Package .... " + p; }
std::string bannerStart(const std::string& p) { return "I " + C + "Banner Loading start For Package .... " + p; }

// Adds nothing to the fixture; it names the suite and is the type through which StopCase rows
// reach the fixture's public answers.
class CatalogueClientTest : public CrossPromoFixture {};

// Covers both ways of having no domain: a holder object set to NONE, and no holder object at all.
// SetUp runs once for the two passes, so the loop body does its own clean-up between them.
TEST_F(CatalogueClientTest, WithoutADomainNothingIsRequested) {
  for (std::optional<DomainName> domain : {std::optional(DomainName::NONE), std::optional<DomainName>()}) {
    trace.clear();
    ListRecorder lists;
    launchClient(domain);
    runUntilFetchEnds();
    // Extra frames after the fetch has ended, so that a request started late would still show up
    // in the checks below.
    engine->runFrames(5);
    expectLines(zkLines(), {"E " + C + "Dear Developer Select Domain Name For Cross Promotion"});
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(lists.nothing());
    // Walks a copy of the root list, so the loop does not depend on what destroy does to the
    // engine's own list.
    for (eng::Object* o : std::vector<eng::Object*>(engine->roots())) engine->destroy(*o);
    engine->tick();
    // Clears the static instances and callbacks, so the second pass starts like a new run.
    resetCrossPromo();
  }
}

// The server's default group answer is "Group3", so "Group1" is a decoy. Its game is published
// too: choosing the wrong array would deliver a picture 7 pixels wide instead of ending in a quiet
// 404.
TEST_F(CatalogueClientTest, GroupOnUsesItsArrayInOrderForAllThreeLists) {
  catalogue = R"({"Group1": ["com.zk.wrong"], "Group3": ["com.zk.busdriver", "com.zk.policechase"], "x": 1})";
  publish("com.zk.busdriver", 3);
  publish("com.zk.policechase", 5);
  publish("com.zk.wrong", 7);
  ListRecorder lists;
  launchClient();
  runUntilFetchEnds();

  // The width identifies the picture, so a pair also proves that each game received its own: 3 for
  // busdriver, 5 for policechase.
  const std::vector<std::pair<std::string, int>> expected = {{"com.zk.busdriver", 3}, {"com.zk.policechase", 5}};
  ASSERT_EQ(lists.icons.size(), 1u);
  ASSERT_EQ(lists.interstitials.size(), 1u);
  ASSERT_EQ(lists.banners.size(), 1u);
  EXPECT_EQ(summary(lists.icons[0]), expected);
  EXPECT_EQ(summary(lists.interstitials[0]), expected);
  EXPECT_EQ(summary(lists.banners[0]), expected);
  EXPECT_EQ(lists.icons[0][1].url, storePage("com.zk.policechase"));
  EXPECT_EQ(lists.banners[0][0].url, storePage("com.zk.busdriver"));

  // Group, then switch, each only after the one before has answered, then the catalogue; the
  // three picture kinds interleave, each kind in list order.
  auto got = received();
  // Three protocol requests plus two games times three picture kinds make 9. The assertion also
  // guards the indexing that follows.
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0].path, kGroupPath);
  EXPECT_EQ(got[0].uniqueIdentifier, kOwnPackage);
  EXPECT_EQ(got[0].random, "(none)");
  EXPECT_EQ(got[1].path, kSwitchPath);
  EXPECT_EQ(got[1].uniqueIdentifier, kOwnPackage);
  EXPECT_EQ(got[2].path, kCataloguePath);
  for (const char* kind : {"/CrossPromotion/Icons/", "/CrossPromotion/Interstitials/", "/CrossPromotion/Banner/"}) {
    std::vector<std::string> ofKind;
    // Starts after group, switch and catalogue. Order is checked within one kind only, since the
    // kinds may interleave differently from run to run.
    for (size_t i = 3; i < got.size(); ++i)
      if (got[i].path.rfind(kind, 0) == 0) ofKind.push_back(got[i].path.substr(std::string(kind).size()));
    std::string ext = std::string(kind) == "/CrossPromotion/Icons/" ? ".png" : ".jpg";
    EXPECT_EQ(ofKind, (std::vector<std::string>{"com.zk.busdriver" + ext, "com.zk.policechase" + ext})) << kind;
  }

  // Every request with a random part draws its own value, from 0 to 100.
  std::set<std::string> randoms;
  // Starts at 2 because the catalogue request carries a random value as well, while the group
  // request has none and would read "(none)", which std::stof cannot parse.
  for (size_t i = 2; i < got.size(); ++i) {
    randoms.insert(got[i].random);
    float r = std::stof(got[i].random);
    EXPECT_TRUE(r >= 0 && r <= 100) << got[i].random;
  }
  // With 9 requests the set must hold 7 texts; a value shared by two requests would make it
  // smaller.
  EXPECT_EQ(randoms.size(), got.size() - 2);

  auto lines = zkLines();
  for (std::string p : {"com.zk.busdriver", "com.zk.policechase"})
    for (const std::string& l : {iconStart(p), interStart(p), bannerStart(p)})
      EXPECT_EQ(std::count(lines.begin(), lines.end(), l), 1) << l;
  EXPECT_EQ(lines.size(), 6u);
}

// One way for a fetch to end without a list. arrange changes the server's answers before launch;
// lines and plain accept a trailing "*" as a prefix match, while paths must match exactly and in
// order. An empty plain means that no untagged line may appear.
struct StopCase {
  const char* name;
  std::function<void(CatalogueClientTest&)> arrange;
  std::vector<std::string> lines;
  std::vector<std::string> paths;
  std::vector<std::string> plain = {};  // the engine's own lines
};

// The row's name, so a failing row reads as itself rather than as the struct's bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The rows show that the switch is requested even when the group answer is unusable, and that the
// catalogue is requested only once both are accepted. They set the answers without taking
// serverMutex, which works because no request is made before launchClient. The table must stay
// below the strings it uses, as namespace-scope objects are initialised in order of definition.
const std::vector<StopCase> kStops = {
    {"SwitchZero", [](auto& f) { f.switchBody = "0"; },
     {"I " + C + "Cross Promotion Is Disabled From Server Side"}, {kGroupPath, kSwitchPath}},
    {"SwitchEmpty", [](auto& f) { f.switchBody = ""; },
     {"I " + C + "Cross Promotion Is Disabled From Server Side"}, {kGroupPath, kSwitchPath}},
    {"SwitchNotExactlyOne", [](auto& f) { f.switchBody = "1\n"; },
     {"I " + C + "Cross Promotion Is Disabled From Server Side"}, {kGroupPath, kSwitchPath}},
    {"SwitchRequestFailedEvenWithABodyOfOne",
     [](auto& f) {
       // The body alone would switch promotion on, so this row proves that the status counts too.
       f.switchStatus = 500;
       f.switchBody = "1";
     },
     {"I " + C + "Cross Promotion Is Disabled From Server Side"}, {kGroupPath, kSwitchPath}},
    {"GroupRequestFailed", [](auto& f) { f.groupStatus = 404; }, {"E " + C + "*"}, {kGroupPath, kSwitchPath}},
    {"GroupAnswerIsAnHtmlPage",
     [](auto& f) { f.groupBody = "<html><body>Welcome to our server</body></html>"; },
     {"E " + C + "Package name missmatch"}, {kGroupPath, kSwitchPath}},
    {"GroupCheckIsCaseSensitive", [](auto& f) { f.groupBody = "group3"; }, {"E " + C + "Package name missmatch"},
     {kGroupPath, kSwitchPath}},
    {"CatalogueWithoutTheGroup", [](auto& f) { f.catalogue = R"({"Group1": ["com.zk.busdriver"]})"; }, {},
     {kGroupPath, kSwitchPath, kCataloguePath}},
    {"CatalogueGroupNotAnArray", [](auto& f) { f.catalogue = R"({"Group3": "com.zk.busdriver"})"; }, {},
     {kGroupPath, kSwitchPath, kCataloguePath}},
    {"CatalogueListsOnlyThisGame",
     [](auto& f) {
       // Listed twice, so dropping only the first occurrence of the game's own package would not
       // be enough.
       f.catalogue = R"({"Group3": ["com.zk.schoolmissions", "com.zk.schoolmissions"]})";
       // With its pictures available, an entry that slipped through would yield a list and extra
       // paths rather than a 404.
       f.publish(kOwnPackage, 3);
     },
     {}, {kGroupPath, kSwitchPath, kCataloguePath}},
    {"CatalogueNotJson", [](auto& f) { f.catalogue = "<html>oops</html>"; }, {},
     {kGroupPath, kSwitchPath, kCataloguePath}},
    {"CatalogueRequestFailedLogsUntagged", [](auto& f) { f.catalogueStatus = 503; }, {},
     {kGroupPath, kSwitchPath, kCataloguePath}, {"I *"}},
};

class FetchStopTest : public CatalogueClientTest, public ::testing::WithParamInterface<StopCase> {};

// The recorder is created before launch so its handlers are in place when the fetch starts. It
// stores every call, so nothing() also rules out a callback made with an empty list.
TEST_P(FetchStopTest, StopsWithoutAList) {
  const StopCase& c = GetParam();
  c.arrange(*this);
  ListRecorder lists;
  launchClient();
  runUntilFetchEnds();
  expectLines(zkLines(), c.lines);
  expectLines(plainLines(), c.plain);
  EXPECT_EQ(receivedPaths(), c.paths);
  EXPECT_TRUE(lists.nothing());
}

// The row name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, FetchStopTest, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogueClientTest, AMissingPictureSkipsThatGameForThatKindOnly) {
  catalogue = R"({"Group3": ["com.zk.one", "com.zk.schoolmissions", "com.zk.two", "com.zk.three"]})";
  publish("com.zk.one", 3);
  publish("com.zk.two", 5);
  publish("com.zk.three", 7);
  // The server now answers 404 for this one file, while the interstitial and banner of the same
  // game stay available.
  files.erase("Icons/com.zk.two.png");
  // A body that is not a picture still promotes its game, on a blank 100 x 100 picture.
  files["Banner/com.zk.three.jpg"] = "<html>not a picture</html>";
  ListRecorder lists;
  launchClient();
  runUntilFetchEnds();

  ASSERT_EQ(lists.icons.size(), 1u);
  EXPECT_EQ(summary(lists.icons[0]), (std::vector<std::pair<std::string, int>>{{"com.zk.one", 3}, {"com.zk.three", 7}}));
  ASSERT_EQ(lists.interstitials.size(), 1u);
  EXPECT_EQ(summary(lists.interstitials[0]),
            (std::vector<std::pair<std::string, int>>{{"com.zk.one", 3}, {"com.zk.two", 5}, {"com.zk.three", 7}}));
  ASSERT_EQ(lists.banners.size(), 1u);
  // The unreadable banner counts as 100 wide, the blank picture's width, not the 7 that was
  // published.
  EXPECT_EQ(summary(lists.banners[0]),
            (std::vector<std::pair<std::string, int>>{{"com.zk.one", 3}, {"com.zk.two", 5}, {"com.zk.three", 100}}));

  // Only the icons' own sequence, in its own order: start one, start two, its error, start three.
  std::vector<std::string> iconLines;
  // The kinds interleave in the log, so the icon lines are picked out first; the search is
  // case-sensitive, hence "icon Loading" but "Icon Error".
  for (const std::string& l : zkLines())
    if (l.find("icon Loading") != std::string::npos || l.find("Icon Error") != std::string::npos) iconLines.push_back(l);
  expectLines(iconLines, {iconStart("com.zk.one"), iconStart("com.zk.two"), "I " + C + "Load Cross Promo Icon Error: *",
                          iconStart("com.zk.three")});
  // Looks at paths only, because the group and switch requests do carry the game's own package, as
  // a query value.
  for (const std::string& p : receivedPaths()) EXPECT_EQ(p.find(kOwnPackage), std::string::npos) << p;
}

TEST_F(CatalogueClientTest, EntriesThatAreNotPackageNamesNeverReachAnAddress) {
  // Two good names enclose eleven refused entries: eight strings and three values of other JSON
  // types. The good name at the end proves that a refusal skips one entry and does not stop the
  // walk.
  catalogue = R"({"Group3": ["com.zk.one", "../ZKAnalytics/com.zk.schoolmissions", "com.zk.two?x=", "", ".com.zk",
                  "com.zk.", "com..zk", "com.zk/two", "com.zk%2e", 42, null, {"p": 1}, "com.zk.two"]})";
  publish("com.zk.one", 3);
  publish("com.zk.two", 5);
  ListRecorder lists;
  launchClient();
  runUntilFetchEnds();

  const std::vector<std::pair<std::string, int>> expected = {{"com.zk.one", 3}, {"com.zk.two", 5}};
  ASSERT_EQ(lists.icons.size(), 1u);
  EXPECT_EQ(summary(lists.icons[0]), expected);
  ASSERT_EQ(lists.interstitials.size(), 1u);
  EXPECT_EQ(summary(lists.interstitials[0]), expected);
  ASSERT_EQ(lists.banners.size(), 1u);
  EXPECT_EQ(summary(lists.banners[0]), expected);
  // Three protocol requests and two games times three kinds; a refused entry that was still
  // requested would raise the count.
  EXPECT_EQ(received().size(), 3u + 6u);

  // One line per refused entry, however many picture kinds there are.
  std::vector<std::string> skipped;
  for (const std::string& l : zkLines())
    if (l.find("Skipping") != std::string::npos) skipped.push_back(l);
  const std::string S = "I " + C + "Skipping catalogue entry that is not a package name: ";
  // Entries are logged as JSON in catalogue order, so strings keep their quotes and the object
  // appears without the space it had in the catalogue.
  expectLines(skipped, {S + R"("../ZKAnalytics/com.zk.schoolmissions")", S + R"("com.zk.two?x=")", S + R"("")",
                        S + R"(".com.zk")", S + R"("com.zk.")", S + R"("com..zk")", S + R"("com.zk/two")",
                        S + R"("com.zk%2e")", S + "42", S + "null", S + R"({"p":1})"});
}

TEST(PackageNameTest, AcceptsStorePackageNamesOnly) {
  // Seven characters plus 248 give 255, the longest accepted name; the refused list below adds one
  // more to reach 256.
  const std::string longest = "com.zk." + std::string(248, 'a');
  for (const std::string& good : std::vector<std::string>{"com.zk.busdriver", "a", "A_1.b_2", "com.zk.Game9", longest})
    EXPECT_TRUE(CrossPromotionServerController::isWellFormedPackageName(good)) << good;
  // Includes near misses such as a trailing newline, a non-ASCII letter, and "&id=", which would
  // add a second parameter to a store address ending in "id=" and the package name.
  for (const std::string& bad : std::vector<std::string>{"", ".", "com.", ".com", "com..zk", "com zk", "com-zk", "com.zk\n",
                                                         "com.z\xc3\xa9", "com.zk#x", "com.zk&id=evil", longest + "a"})
    EXPECT_FALSE(CrossPromotionServerController::isWellFormedPackageName(bad)) << bad;
}

}  // namespace
