/*
 * Checks what happens when the character or the car enters a marker: the events raised, the
 * markers that vanish and the hand-over between walking and driving. The tests fetch a trigger
 * handler and pass it a marker's collider directly, so nothing has to move there. The last two
 * tests work on the switch itself, checking which character it holds and what each of its states
 * affects.
 */
#include <gtest/gtest.h>

#include "game/core/GTConstants.h"
#include "tests/game/level/LevelFixture.h"

using namespace eng;

namespace {

class TriggerSwitchTest : public LevelFixture {
 protected:
  int playerRaises = 0, carRaises = 0;
  // Called after play, so the counts start at zero with the level already running.
  void countRaises() {
    VEPlayerTriggerHandler::onPlayerRached.add(HandlerKey{this, {}}, [this] { ++playerRaises; });
    VECarTriggerHandler::onCarReached.add(HandlerKey{this, {}}, [this] { ++carRaises; });
  }
  Object& marker(Engine& e, const char* name, const std::string& tag) {
    return game::makeTriggerMarker(e, nullptr, name, tag, {20, 0, 20}, {1, 1, 1}, {});
  }
  // Not the opposite of onFootHidden: if only one or two of the three objects are switched, both
  // return false, so a partial hand-over fails either check.
  bool onFootShown() const { return player->activeSelf() && rig->activeSelf() && kit->activeSelf(); }
  bool onFootHidden() const { return !player->activeSelf() && !rig->activeSelf() && !kit->activeSelf(); }
};

TEST_F(TriggerSwitchTest, CharacterReachesTheDestinationOnceAndItDisappears) {
  play(0);
  countRaises();
  auto& handler = *player->getComponent<VEPlayerTriggerHandler>();
  handler.onTriggerEnter(colliderOf(destination(0)));
  EXPECT_EQ(playerRaises, 1);
  EXPECT_FALSE(destination(0).activeSelf());
  EXPECT_EQ(carRaises, 0);
}

TEST_F(TriggerSwitchTest, CarRaisesOnEveryEntryAndTheDestinationStays) {
  Object* car = nullptr;
  play(3, [&](Engine& e) { car = &game::makeCar(e, levels[3].root, {5, 0, 0}, 0); });
  countRaises();
  auto& handler = *car->getComponent<VECarTriggerHandler>();
  handler.onTriggerEnter(colliderOf(destination(3)));
  // The marker is still there, so the same entry can happen again and each one raises the event.
  // Ignoring the repeats is left to the listener.
  handler.onTriggerEnter(colliderOf(destination(3)));
  EXPECT_EQ(carRaises, 2);
  EXPECT_TRUE(destination(3).activeSelf());
  EXPECT_TRUE(logged("Destination"));
  EXPECT_EQ(playerRaises, 0);
}

TEST_F(TriggerSwitchTest, CarPointHandsOverToTheCarAndPlayerPointBack) {
  Object *carPoint = nullptr, *playerPoint = nullptr, *foot = nullptr, *drive = nullptr, *car = nullptr;
  // Everything is linked inside the build callback, so the references are in place before the
  // level starts.
  play(3, [&](Engine& e) {
    carPoint = &marker(e, "CarPoint", GTConstants::kTagCarPoint);
    playerPoint = &marker(e, "PlayerPoint", GTConstants::kTagPlayerPoint);
    foot = &e.createObject("FootPoints", levels[3].root);
    drive = &e.createObject("CarPoints", levels[3].root);
    // Off beforehand, so that finding it on later proves the hand-over swapped the two sets of
    // points.
    drive->setActive(false);
    levels[3].params->_playerFootpoints = foot;
    levels[3].params->_carFootpoints = drive;
    player->getComponent<VEPlayerTriggerHandler>()->carPoint = carPoint;
    car = &game::makeCar(e, levels[3].root, {5, 0, 0}, 0);
    car->getComponent<VECarTriggerHandler>()->playerPoint = playerPoint;
  });
  ASSERT_TRUE(onFootShown());
  player->getComponent<VEPlayerTriggerHandler>()->onTriggerEnter(colliderOf(*carPoint));
  EXPECT_TRUE(onFootHidden());
  EXPECT_FALSE(carPoint->activeSelf());
  EXPECT_FALSE(foot->activeSelf());
  EXPECT_TRUE(drive->activeSelf());
  EXPECT_TRUE(car->activeSelf()) << "the car is authored in the scene; the switch does not touch it";

  // The way back starts from the state the first hand-over left, so the order of the two entries
  // matters.
  car->getComponent<VECarTriggerHandler>()->onTriggerEnter(colliderOf(*playerPoint));
  EXPECT_TRUE(onFootShown());
  EXPECT_FALSE(playerPoint->activeSelf());
}

TEST_F(TriggerSwitchTest, CarPointWithoutFootpointsStillHidesCharacterCameraAndKit) {
  Object* carPoint = nullptr;
  // This test sets neither the footpoints nor the handler's carPoint; the marker's tag alone has
  // to bring about the hand-over.
  play(5, [&](Engine& e) { carPoint = &marker(e, "CarPoint", GTConstants::kTagCarPoint); });
  player->getComponent<VEPlayerTriggerHandler>()->onTriggerEnter(colliderOf(*carPoint));
  EXPECT_TRUE(onFootHidden());
}

TEST_F(TriggerSwitchTest, FromLevelElevenTheSwitchTakesTheLevelsCharacter) {
  // Levels 10 and 11 are the two sides of the boundary. The level is only built, not started, so
  // the switch must have chosen its character by then.
  build(10);
  EXPECT_EQ(sw->pCharacter.get(), player);
  fresh();
  build(11);
  Object* own = levels[11].params->_character.get();
  EXPECT_EQ(sw->pCharacter.get(), own);
  EXPECT_TRUE(own->activeSelf());
  EXPECT_FALSE(player->activeSelf());
  // The hand-over hides and shows the level's character.
  sw->disable(SwitchState::character);
  EXPECT_FALSE(own->activeSelf());
  sw->enable(SwitchState::character);
  EXPECT_TRUE(own->activeSelf());
}

TEST_F(TriggerSwitchTest, CarSideOfTheSwitchChangesNothing) {
  build(0);
  sw->disable(SwitchState::car);
  EXPECT_TRUE(onFootShown());
  // With the on-foot side hidden, enabling the car state would reveal itself if it brought any of
  // the three objects back.
  sw->disable(SwitchState::character);
  sw->enable(SwitchState::car);
  EXPECT_TRUE(onFootHidden());
}

}  // namespace
