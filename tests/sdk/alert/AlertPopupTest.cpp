/*
 * Drives the alert popup through an engine and its interface layer, checking the trace lines, the
 * button a tap lands on and how often the completion handler runs. The fixture builds a new engine
 * for each test, so popups and trace lines do not carry over. A tap or a dismiss runs the handler
 * at once, while the popup object goes away only at a later tick. The tests therefore check
 * completions directly after the call and handles after a tick.
 */
#include "sdk/alert/AlertPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

using sdk::AlertPopup;

namespace {

class AlertPopupTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  // Must stay below engine, because members are initialised in declaration order and this one uses
  // it. The engine takes ownership of the system; ui only points at it.
  eng::UiSystem* ui = &engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  std::vector<std::string> trace;

  void SetUp() override {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) { trace.push_back(line); });
  }
  // Counts lines, not occurrences: each comparison adds 0 or 1, so a line that contains the part
  // twice still counts once.
  size_t traced(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : trace) n += l.find(part) != std::string::npos;
    return n;
  }
  // Searches on each call, so a removed popup gives null instead of a stale pointer.
  eng::UiButton* alertButton() { return ui->findButton("AlertPopup/Panel/AlertButton"); }
};

TEST_F(AlertPopupTest, ShowsOnTopTracesAndCompletesOnceWithTheButtonIndex) {
  engine.buildObjects([](eng::Engine& e) { eng::ui::canvas(e, "Game", 50); });
  std::vector<int> completions;
  eng::Ref<AlertPopup> a = AlertPopup::Show(engine, "No Internet Connection", "Try again.", "OK",
                                            [&](int index) { completions.push_back(index); });
  ASSERT_TRUE(a);
  EXPECT_EQ(traced(R"("type":"alert","title":"No Internet Connection","message":"Try again.")"), 1u);
  // The game canvas was built with sort order 50, so an equal value would not do; the alert has to
  // be strictly above it.
  EXPECT_GT(a->object().getComponent<eng::Canvas>()->sortOrder, 50);
  ASSERT_NE(alertButton(), nullptr);
  EXPECT_EQ(alertButton()->object().getComponentInChildren<eng::UiText>()->text, "OK");

  EXPECT_EQ(ui->tap(*alertButton()), "");
  // There is no tick between the tap and this check, so the handler must have run inside the tap.
  EXPECT_EQ(completions, std::vector<int>{0});
  // The closed alert stops being the top one at once, although its object lives until the tick
  // below and can still be asked to dismiss.
  EXPECT_EQ(AlertPopup::top(engine), nullptr);
  EXPECT_FALSE(a->dismiss()) << "a closed alert does not complete twice";
  EXPECT_EQ(completions.size(), 1u);
  engine.tick();
  EXPECT_FALSE(a) << "the handle empties once the popup is removed";
  EXPECT_EQ(alertButton(), nullptr);
}

TEST_F(AlertPopupTest, GameGoesOnAndStaysTappableWhileAnAlertIsUp) {
  int clicks = 0;
  eng::UiButton* pause = nullptr;
  engine.buildObjects([&](eng::Engine& e) {
    eng::Object& c = eng::ui::canvas(e, "Game");
    pause = &eng::ui::button(c, "Pause", eng::ui::Layout::at({1, 1}, {90, 90}, {-20, -20}, {1, 1}), {});
  });
  pause->onClick.add({&clicks, {}}, [&] { ++clicks; });
  AlertPopup::Show(engine, "Title", "Message");
  double before = engine.time().time;
  engine.runFor(1);
  EXPECT_NEAR(engine.time().time - before, 1, 0.02) << "scaled time keeps running under the alert";
  EXPECT_EQ(ui->tap(*pause), "");
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(AlertPopup::top(engine), nullptr);
}

TEST_F(AlertPopupTest, DismissTopAlertClosesTheNewestFirstAndReportsWhenNoneIsUp) {
  EXPECT_FALSE(sdk::dismissTopAlert(engine));
  std::vector<std::string> closed;
  AlertPopup::Show(engine, "first", "", "OK", [&](int) { closed.push_back("first"); });
  AlertPopup::Show(engine, "second", "", "OK", [&](int) { closed.push_back("second"); });
  engine.tick();
  ASSERT_EQ(AlertPopup::top(engine)->title(), "second");
  // The newer alert is drawn above the older one, so a tap on the shared button spot reaches it.
  eng::Object* newest = AlertPopup::top(engine)->object().findChild("Panel/AlertButton");
  eng::ScreenRect r = newest->getComponent<eng::RectTransform>()->screenRect(1280, 720);
  EXPECT_EQ(ui->buttonAt(r.x + r.width / 2, r.y + r.height / 2), newest->getComponent<eng::UiButton>());
  EXPECT_TRUE(sdk::dismissTopAlert(engine));
  EXPECT_TRUE(sdk::dismissTopAlert(engine));
  EXPECT_FALSE(sdk::dismissTopAlert(engine));
  EXPECT_EQ(closed, (std::vector<std::string>{"second", "first"}));
}

TEST_F(AlertPopupTest, CompletionHandlerMayShowTheNextAlert) {
  int shown = 0;
  // The lambda names itself through the std::function, so that variable has to outlive each alert
  // that may still call it.
  std::function<void(int)> again = [&](int) {
    if (++shown < 3) AlertPopup::Show(engine, "again", "", "OK", again);
  };
  AlertPopup::Show(engine, "again", "", "OK", again);
  // The first two dismissals raise shown to 1 and 2, and each opens another alert; the third
  // raises it to 3 and opens none. That makes three alerts and three trace lines.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(sdk::dismissTopAlert(engine));
    engine.tick();
  }
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(traced(R"("type":"alert")"), 3u);
  EXPECT_EQ(AlertPopup::top(engine), nullptr);
}

TEST_F(AlertPopupTest, SceneLoadClosesTheAlertWithoutCompletingIt) {
  engine.registerScene("A", [](eng::Engine& e) { e.createObject("A"); });
  engine.registerScene("B", [](eng::Engine& e) { e.createObject("B"); });
  engine.loadSceneByName("A");
  engine.tick();
  int completions = 0;
  eng::Ref<AlertPopup> a = AlertPopup::Show(engine, "t", "m", "OK", [&](int) { ++completions; });
  engine.loadSceneByName("B");
  engine.tick();
  EXPECT_FALSE(a);
  EXPECT_EQ(AlertPopup::top(engine), nullptr);
  // A count of 0 is what tells removal by a scene change from a dismissal, which would have run
  // the handler.
  EXPECT_EQ(completions, 0);
}

}  // namespace
