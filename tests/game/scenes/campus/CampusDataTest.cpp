/*
 * Checks how campus JSON becomes CampusData, and what the loader says when the input is wrong. The
 * parameterised cases build a small document as text, spoil one thing in it and hand it to
 * parseCampusData, which either returns no data and sets an error, or returns data with a warning
 * for the value it replaced or dropped. The later tests go through loadCampusData instead, with
 * fixture files, a path that does not exist and the game's own campus. That last one must load
 * without a single warning, and its destinations are compared with the rooms, painted areas and
 * signs of the same data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/scenes/campus/CampusData.h"

using game::campus::CampusData;

namespace {

/// A campus that loads cleanly: twenty bare levels, with `top` members added to the document
/// and `first` members added to level 0.
std::string campus(const std::string& top = "", const std::string& first = "", int levels = 20) {
  // The comma after `top` is added here, so callers pass members without a trailing one, and an
  // empty `top` leaves no stray comma that would make the JSON invalid.
  std::string text = "{" + (top.empty() ? "" : top + ",") + "\"levels\": [";
  for (int i = 0; i < levels; ++i) {
    if (i) text += ",";
    // `first` goes behind start and destination, so a case can also give one of those keys a
    // second time. DestinationOffTheGround does: level 0 then holds [1, 1] and [10, 41], and the
    // expected warning comes from the later pair, since 41 lies beyond a groundHalf of 40.
    text += "{\"start\": [0, 0], \"destination\": [1, 1]" + (i == 0 && !first.empty() ? "," + first : "") + "}";
  }
  return text + "]}";
}

// Turns level 0 into {"start": [0, 0]} and leaves the other nineteen levels whole. The text must
// contain the key exactly as campus() spells it, spaces included: if find() returned npos, erase()
// would throw std::out_of_range.
std::string withoutFirstDestination(std::string text) {
  // The leading comma belongs to the key. Without it the level would keep a comma before its
  // closing brace, and the case would test a syntax error instead of a missing member.
  const std::string key = ", \"destination\": [1, 1]";
  return text.erase(text.find(key), key.size());
}

// One spoiled document and its expected outcome. A filled `error` selects the failure path of the
// test, where `warning` and `check` are not looked at; otherwise `warning` must be the complete
// list of warnings.
struct BadCase {
  // Doubles as the test's name in the suite, so it has to be unique there and made of letters,
  // digits and underscores only, as GoogleTest demands.
  const char* name;
  std::string text;
  /// The one warning expected, or empty when the load fails instead.
  std::string warning;
  /// The start of the error when the load fails.
  std::string error;
  // Looks at the value left in the data after the warning. It may be empty, when the warning alone
  // is the point of the case.
  std::function<void(const CampusData&)> check;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.name; }

class CampusDataBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(CampusDataBad, ReportsThePlaceAndKeepsTheDefault) {
  const BadCase& c = GetParam();
  std::vector<std::string> warnings;
  std::string error;
  std::optional<CampusData> data = game::campus::parseCampusData(c.text, warnings, error);
  if (!c.error.empty()) {
    EXPECT_FALSE(data);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    return;
  }
  // Must be an ASSERT, because the check below dereferences the optional.
  ASSERT_TRUE(data) << error;
  // Comparing whole vectors also fails on a second warning, so one mistake may not set off
  // complaints about other parts of the document.
  EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
  // Calling an empty std::function throws std::bad_function_call, hence the test for cases that
  // end in {}.
  if (c.check) c.check(*data);
}

// Documents with a wrong shape, type or count. The lambda at the end names each test after its
// case, so a failure reads as RoomWithoutName and not as a bare index.
INSTANTIATE_TEST_SUITE_P(
    Documents, CampusDataBad,
    ::testing::Values(
        BadCase{"NotJson", "{\"levels\": [", "", "line 1", {}},
        BadCase{"NotAnObject", "[1, 2]", "", "the campus is not a JSON object", {}},
        // A level past the twentieth has no objective, level button or progress slot.
        BadCase{"TwentyOneLevels", campus("", "", 21), "", "the campus has 21 levels; the game needs 20", {}},
        BadCase{"NineteenLevels", campus("", "", 19), "", "the campus has 19 levels; the game needs 20", {}},
        BadCase{"RoomWithoutName", campus("\"rooms\": [{\"min\": [0, 0], \"max\": [4, 3]}]"),
                "rooms[0].name: missing; \"rooms[0]\" used", "",
                [](const CampusData& d) {
                  // ASSERT leaves only this lambda, which is enough to keep the lines below from
                  // indexing an empty vector.
                  ASSERT_EQ(d.rooms.size(), 1u);
                  EXPECT_EQ(d.rooms[0].name, "rooms[0]");
                  // The document gives no label either, and the label is expected to follow the
                  // substituted name.
                  EXPECT_EQ(d.rooms[0].label, "rooms[0]");
                }},
        BadCase{"RoomWithoutFloor", campus("\"rooms\": [{\"name\": \"R\", \"min\": [2, 0], \"max\": [2, 5]}]"),
                "rooms[0]: has no floor (min and max meet); skipped", "",
                [](const CampusData& d) { EXPECT_TRUE(d.rooms.empty()); }},
        BadCase{"NegativeSize", campus("\"blocks\": [{\"name\": \"B\", \"at\": [3, 4], \"size\": [2, -1, 2]}]"),
                "blocks[0].size: not a positive size; the default used", "",
                [](const CampusData& d) {
                  ASSERT_EQ(d.blocks.size(), 1u);
                  // The whole size falls back, not just the bad component: [2, -1, 2] becomes 1,
                  // 1, 1 and not 2, 1, 2.
                  EXPECT_EQ(d.blocks[0].size, (eng::Vec3{1, 1, 1}));
                  // A position of two numbers lies on the ground: [3, 4] is read as x 3 and z 4,
                  // with y 0.
                  EXPECT_EQ(d.blocks[0].at, (eng::Vec3{3, 0, 4}));
                }},
        BadCase{"ZeroWallHeight", campus("\"walls\": [{\"name\": \"W\", \"from\": [0, 0], \"to\": [5, 0], \"height\": 0}]"),
                "walls[0].height: not above 0; 3 used", "",
                [](const CampusData& d) { EXPECT_EQ(d.walls.at(0).height, 3); }},
        BadCase{"DestinationOffTheGround", campus("\"groundHalf\": 40", "\"destination\": [10, 41]"),
                "levels[0].destination: off the ground", "", {}},
        BadCase{"WrongTypes", campus("", "\"yaw\": \"north\""), "levels[0].yaw: not a number", "",
                [](const CampusData& d) { EXPECT_EQ(d.levels[0].yaw, 0); }},
        BadCase{"NullIsNotANumber", campus("\"groundHalf\": null"), "campus.groundHalf: not a number", "",
                [](const CampusData& d) { EXPECT_EQ(d.groundHalf, 75); }},
        BadCase{"BadColour", campus("\"ground\": \"#12345g\""), "campus.ground: not a colour \"#rrggbb\"", "",
                [](const CampusData& d) { EXPECT_EQ(d.ground, eng::Color::rgb(110, 160, 90)); }},
        // A dado that is not a colour still paints the walls, in the wall's own colour, never in black.
        BadCase{"BadDado",
                campus("\"rooms\": [{\"name\": \"R\", \"min\": [0, 0], \"max\": [4, 3], \"wall\": \"#f0d4ae\", \"dado\": 7}]"),
                "rooms[0].dado: not a colour \"#rrggbb\"", "",
                [](const CampusData& d) {
                  ASSERT_TRUE(d.rooms.at(0).dado);
                  // #f0d4ae in decimal: f0 is 240, d4 is 212 and ae is 174.
                  EXPECT_EQ(*d.rooms.at(0).dado, eng::Color::rgb(240, 212, 174));
                  EXPECT_EQ(d.rooms.at(0).trim, eng::Color::rgb(31, 92, 95)) << "the default band";
                }},
        BadCase{"MissingDestination", withoutFirstDestination(campus()),
                "levels[0].destination: missing", "", {}},
        BadCase{"UnknownCutScene", campus("", "\"cutScene\": {\"kind\": \"dance\", \"at\": [1, 1]}"),
                "levels[0].cutScene.kind: unknown cut-scene \"dance\"; two shots used", "",
                [](const CampusData& d) { EXPECT_EQ(d.levels[0].cutScene->kind, "two"); }},
        BadCase{"StandInForNobody", campus("", "\"cutScene\": {\"at\": [1, 1], \"standsFor\": \"Ghost\"}"),
                "levels[0].cutScene.standsFor: no walker or guard \"Ghost\" in this level; ignored", "",
                [](const CampusData& d) { EXPECT_EQ(d.levels[0].cutScene->standsFor, ""); }},
        BadCase{"DoorWiderThanItsSide",
                campus("\"rooms\": [{\"name\": \"R\", \"min\": [0, 0], \"max\": [2, 5], \"doors\": [{\"at\": 1.5}]}]"),
                "rooms[0].doors[0]: door does not fit its side; put in the middle", "",
                [](const CampusData& d) {
                  // The side runs from 0 to 2. A door 2 wide centred on 1 fills it exactly, while
                  // one centred on 1.5 would reach 2.5.
                  EXPECT_EQ(d.rooms.at(0).doors.at(0).at, 1);
                  EXPECT_EQ(d.rooms.at(0).doors.at(0).width, 2);
                }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

/// Numbers the loader once let through into the scene: each is reported with its place and
/// clamped into its range.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CampusDataBad,
    ::testing::Values(
        BadCase{"GroundTooSmall", campus("\"groundHalf\": 0"), "campus.groundHalf: outside 10..300; 10 used", "",
                [](const CampusData& d) { EXPECT_EQ(d.groundHalf, 10); }},
        BadCase{"PositionPastTheCampus", campus("\"walls\": [{\"name\": \"W\", \"from\": [0, 0], \"to\": [1e300, 2]}]"),
                "walls[0].to[0]: outside -300..300; 300 used", "",
                [](const CampusData& d) { EXPECT_EQ(d.walls.at(0).to, (eng::Vec2{300, 2})); }},
        BadCase{"BlockTallerThanAnyBuilding",
                campus("\"blocks\": [{\"name\": \"B\", \"at\": [0, 0, 0], \"size\": [1, 1e9, 1]}]"),
                "blocks[0].size[1]: outside 0..100; 100 used", "",
                [](const CampusData& d) { EXPECT_EQ(d.blocks.at(0).size, (eng::Vec3{1, 100, 1})); }},
        BadCase{"WalkerBackwards",
                campus("", "\"walkers\": [{\"a\": [0, 0], \"b\": [1, 1], \"speed\": -2}]"),
                "levels[0].walkers[0].speed: outside 0..10; 0 used", "",
                [](const CampusData& d) { EXPECT_EQ(d.levels[0].walkers.at(0).speed, 0); }},
        BadCase{"CutSceneOfYears",
                campus("", "\"cutScene\": {\"kind\": \"two\", \"at\": [1, 1], \"seconds\": -1e12}"),
                "levels[0].cutScene.seconds: outside 1..60; 1 used", "",
                [](const CampusData& d) { EXPECT_EQ(d.levels[0].cutScene->seconds, 1); }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Unlike the cases above, these are complete campus files with extreme numbers in them, and a
// fixture may expect several warnings.
TEST(CampusDataHostile, EveryNumberThatBrokeTheSceneIsClampedWithItsPlace) {
  struct Fixture {
    const char* file;
    // Compared in order as well as content: the room's min comes before its max, and within each
    // the first coordinate before the second.
    std::vector<std::string> warnings;
    std::function<void(const CampusData&)> check;
  };
  const Fixture fixtures[] = {
      {"campus-room-2e7m-navmesh-overflow-abort.json",
       {"rooms[14].min[0]: outside -300..300; -300 used", "rooms[14].min[1]: outside -300..300; -300 used",
        "rooms[14].max[0]: outside -300..300; 300 used", "rooms[14].max[1]: outside -300..300; 300 used"},
       [](const CampusData& d) {
         const auto huge = std::find_if(d.rooms.begin(), d.rooms.end(), [](auto& r) { return r.name == "Huge"; });
         // Guards the two dereferences below; with no such room, find_if returns end().
         ASSERT_NE(huge, d.rooms.end());
         EXPECT_EQ(huge->min, (eng::Vec2{-300, -300}));
         EXPECT_EQ(huge->max, (eng::Vec2{300, 300}));
       }},
      {"campus-groundHalf-1e9-navmesh-hang.json",
       {"campus.groundHalf: outside 10..300; 300 used"},
       [](const CampusData& d) { EXPECT_EQ(d.groundHalf, 300); }},
      {"campus-cutscene-seconds-1e10-ub.json",
       {"levels[3].cutScene.seconds: outside 1..60; 60 used"},
       [](const CampusData& d) { EXPECT_EQ(d.levels[3].cutScene->seconds, 60); }},
  };
  for (const Fixture& f : fixtures) {
    std::vector<std::string> warnings;
    std::string error;
    // SM_SOURCE_DIR is a macro set by the build, so the fixtures are found whatever directory the
    // test is run from.
    const std::string path = std::string(SM_SOURCE_DIR) + "/tests/fixtures/hostile/" + f.file;
    std::optional<CampusData> data = game::campus::loadCampusData(path, warnings, error);
    // Ends the whole test at the first file that does not load; the EXPECT below lets the
    // remaining fixtures run.
    ASSERT_TRUE(data) << f.file << ": " << error;
    EXPECT_EQ(warnings, f.warnings) << f.file;
    f.check(*data);
  }
}

TEST(CampusDataLoad, AMissingFileNamesItsPath) {
  const std::string path = (std::filesystem::temp_directory_path() / "no-such-campus.json").string();
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_FALSE(game::campus::loadCampusData(path, warnings, error));
  // The error must equal this text exactly, with the path as the caller passed it.
  EXPECT_EQ(error, "cannot read " + path);
}

/// Where each level's objective sends the player: the sign that names the place, and the room or
/// painted area the destination must lie in.
struct Place {
  // Index into CampusData::levels, counted from 0. The table below has no entry for index 13.
  int level;
  const char* sign;
  // Matched against the `name` of a room or painted area, whereas `sign` is matched against a
  // room's label or a sign's text. The two can differ: "Outside The School" belongs to the area
  // "Road".
  const char* area;
};

TEST(CampusDataLoad, TheGamesCampusLoadsCleanlyWithEveryObjectivesPlaceSigned) {
  std::vector<std::string> warnings;
  std::string error;
  std::optional<CampusData> data = game::campus::loadCampusData(game::campus::defaultCampusPath(), warnings, error);
  ASSERT_TRUE(data) << error;
  // An empty list is required, so an edit to the campus file that makes the loader replace or skip
  // something fails here even if the game would still start.
  EXPECT_EQ(warnings, std::vector<std::string>{});

  const Place places[] = {
      {0, "Admission Desk", "AdmissionOffice"},       {1, "My Classroom", "Classroom"},
      {2, "Cafeteria", "Cafeteria"},                  {3, "School Main Gate", "Road"},
      {4, "Concert Hall", "ConcertHall"},             {5, "Principal's Office", "PrincipalOffice"},
      {6, "Staff Room", "StaffRoom"},                 {7, "Sports Ground", "SportsGround"},
      {8, "Corridor", "Corridor"},                    {9, "Sports Ground", "SportsGround"},
      {10, "English Class", "EnglishClass"},          {11, "Staff Room", "StaffRoom"},
      {12, "Cafeteria", "Cafeteria"},                 {14, "Science Class", "ScienceClass"},
      {15, "Empty Classroom", "EmptyClassroom"},      {16, "Girls Common Room", "GirlsCommonRoom"},
      {17, "Library", "Library"},                     {18, "Store Room", "StoreRoom"},
      {19, "Outside The School", "Road"},
  };
  for (const Place& p : places) {
    // Adds the level and sign to each failure inside this iteration, since the expectations below
    // do not name them.
    SCOPED_TRACE("level " + std::to_string(p.level) + ", " + p.sign);
    // A room's signs hang over its doors; anything else has a free-standing sign.
    const bool signed_ =
        std::any_of(data->rooms.begin(), data->rooms.end(),
                    [&](const auto& r) { return r.label == p.sign && !r.doors.empty(); }) ||
        std::any_of(data->signs.begin(), data->signs.end(), [&](const auto& s) { return s.text == p.sign; });
    EXPECT_TRUE(signed_);

    eng::Vec2 min, max;
    auto room = std::find_if(data->rooms.begin(), data->rooms.end(), [&](const auto& r) { return r.name == p.area; });
    auto paint = std::find_if(data->paint.begin(), data->paint.end(), [&](const auto& a) { return a.name == p.area; });
    // A room wins over a painted area of the same name. When neither exists the failure is
    // recorded and the loop goes on with the default corners, so the containment check below may
    // then fail as well.
    if (room != data->rooms.end()) min = room->min, max = room->max;
    else if (paint != data->paint.end()) min = paint->min, max = paint->max;
    else ADD_FAILURE() << "no room or area " << p.area;
    // Destinations are ground positions, so `y` here is the second ground coordinate and not a
    // height. The containment test includes the edges.
    const eng::Vec2 d = data->levels[size_t(p.level)].destination;
    EXPECT_TRUE(d.x >= min.x && d.x <= max.x && d.y >= min.y && d.y <= max.y) << d.x << ", " << d.y;
  }
  // The exam papers lie in the staff room's locker.
  const auto& staff = data->dressing.rooms.at("StaffRoom");
  EXPECT_TRUE(std::any_of(staff.begin(), staff.end(), [](const auto& b) { return b.name == "Locker"; }));
}

}  // namespace
