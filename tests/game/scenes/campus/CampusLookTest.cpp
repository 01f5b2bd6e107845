// What a player sees of the built campus from where they stand: open gates out of the way, boards
// they can read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/scenes/campus/CampusBuilder.h"
#include "game/scenes/campus/CampusData.h"

using namespace eng;
using namespace game;

namespace {

class CampusLook : public ::testing::Test {
 protected:
  void SetUp() override {
    e.log().setEcho(false);
    std::vector<std::string> warnings;
    std::string error;
    auto data = campus::loadCampusData(campus::defaultCampusPath(), warnings, error);
    ASSERT_TRUE(data) << error;
    env = &campus::buildCampusEnvironment(e, *data);
  }
  Engine e;
  Object* env = nullptr;
};

float lightness(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Both leaves of the open main gate lie folded back outside the posts: nothing of them in the
// opening a car drives through, nor inside the posts.
TEST_F(CampusLook, TheOpenGatesLeavesAreOutOfTheWay) {
  for (const char* leaf : {"MainGate_LeafW", "MainGate_LeafE"}) {
    Object* l = e.findObjectByPath(leaf, true);
    ASSERT_NE(l, nullptr) << leaf;
    const float dir = std::string(leaf).back() == 'W' ? 1.f : -1.f;
    for (float along : {0.f, 2.f, 4.1f}) {
      const Vec3 p = l->transformPoint({dir * along, 0, 0});
      EXPECT_GE(std::fabs(p.x), 4.09f) << leaf << " at " << along << " m stands in the opening";
      EXPECT_LT(p.z, -55.5f) << leaf << " at " << along << " m is not folded back outside the posts";
    }
  }
}

// Every board's writing stands out from the board and is large enough to read across the room.
TEST_F(CampusLook, BoardWritingReadsFromTheBackOfTheRoom) {
  int boards = 0;
  for (TextSign* t : env->getComponentsInChildren<TextSign>(true)) {
    const std::string& name = t->object().name();
    if (name.find("board_Text") == std::string::npos) continue;
    ++boards;
    EXPECT_GT(std::fabs(lightness(t->color) - lightness(t->background)), 0.45f) << name;
    EXPECT_GE(t->height, 0.25f) << name;
  }
  EXPECT_GE(boards, 5);
}

}  // namespace
