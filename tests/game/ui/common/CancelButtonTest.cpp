/*
 * Checks how a press of "Cancel" is turned into a click on one of a list of named buttons. A
 * single engine runs through the cases in turn, each building on the state the last one left:
 * first button hidden, shown, not interactable, and finally everything covered by a dialog. Both
 * click handlers write to one list, which shows which button was pressed and how often.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/common/CancelButton.h"

using namespace eng;

TEST(CancelButtonTest, EscapePressesTheFirstButtonOnScreenOnceAndOnlyWhenPressed) {
  Engine engine;
  engine.addSystem(std::make_unique<UiSystem>(engine));
  UiButton *resume = nullptr, *pause = nullptr;
  std::vector<std::string> clicks;
  engine.buildObjects([&](Engine& e) {
    Object& canvas = ui::canvas(e, "Canvas");
    resume = &ui::button(canvas, "ResumeBtn", ui::Layout::centered({100, 50}), Color{});
    // Placed 100 units from the other button and only 50 high, so neither covers the other.
    pause = &ui::button(canvas, "PauseBtn", ui::Layout::centered({100, 50}, {0, 100}), Color{});
    canvas.addComponent<CancelButton>().buttonNames = {"ResumeBtn", "PauseBtn"};
  });
  resume->onClick.add({&clicks, {}}, [&] { clicks.push_back("resume"); });
  pause->onClick.add({&clicks, {}}, [&] { clicks.push_back("pause"); });
  resume->object().setActive(false);
  engine.tick();
  EXPECT_TRUE(clicks.empty()) << "nothing without a press";

  engine.input().pressButton("Cancel");
  engine.tick();
  // The second frame would add another "pause" if the press lasted longer than one.
  engine.tick();
  EXPECT_EQ(clicks, std::vector<std::string>{"pause"}) << "the hidden button is passed over; one press, one click";

  resume->object().setActive(true);
  engine.input().pressButton("Cancel");
  engine.tick();
  // Both buttons can be pressed now, so the order of `buttonNames` decides.
  EXPECT_EQ(clicks.back(), "resume");

  resume->interactable = false;
  engine.input().pressButton("Cancel");
  engine.tick();
  EXPECT_EQ(clicks.back(), "pause") << "a button that cannot be pressed is passed over";

  // A dialog that takes clicks over the pause button, as the level-failed one is.
  engine.buildObjects([&](Engine& e) {
    // Resume is still not interactable, so pause is the one candidate left, and the shade alone
    // keeps it from being clicked.
    Object& top = ui::canvas(e, "Dialogs", 10);
    ui::image(top, "Shade", ui::Layout::fill(), Color::rgb(0, 0, 0, 150)).raycastTarget = true;
  });
  clicks.clear();
  engine.input().pressButton("Cancel");
  engine.tick();
  EXPECT_TRUE(clicks.empty()) << "back does not reach a button a dialog covers";
}
