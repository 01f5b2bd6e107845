// The settings' second page as the menus build it: reached from the settings panel and back,
// every press written to the player's settings file at once, and nothing on it (or on the
// panel that opens it) overlapping or leaving the screen on the window sizes players have.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/PlayerSettings.h"
#include "game/scenes/Scenes.h"

namespace {

// Drives the settings page through its buttons, on an engine whose folders lie in a temporary
// directory made for the test and removed after it. One test presses controls and reads the
// settings file back after each group of presses; the other measures the page and its parent panel
// at several screen sizes. Both start with openPage, since the page is reached through the
// settings panel.
class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log().setEcho(false);
    std::filesystem::create_directories(dir);
    // The folders are redirected before the settings are installed, so the presses land in the
    // test's own file and the controls start from their defaults.
    engine.app().setFolders(eng::Folders::under(dir));
    settings = &game::PlayerSettings::install(engine);
    engine.buildObjects([](eng::Engine& e) { game::buildMenusScene(e); });
    engine.tick();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string file() const {
    // A file not yet written reads as no text, so the searches for a line fail and do not crash.
    std::ifstream in(dir + "/settings.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void tap(const std::string& name) {
    eng::UiButton* b = ui.findButton(name);
    // ASSERT leaves only this helper; the calling test carries on with the failure recorded.
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(ui.tap(*b), "") << name;
    engine.tick();
  }
  bool shown(const std::string& path) {
    eng::Object* o = engine.findObjectByPath(path, true);
    // A missing object also counts as not shown, so the checks for hidden mean something only
    // because the same names are expected to be shown at other moments.
    return o && o->activeInHierarchy();
  }
  void openPage() {
    engine.findObjectByPath("Settings", true)->setActive(true);
    engine.runFrames(30);
    tap("SettingsMore");
    engine.runFrames(30);  // eased in
  }

  // The process id keeps test programs running side by side out of each other's folder.
  std::string dir = (std::filesystem::temp_directory_path() / ("settings-page-" + std::to_string(::getpid()))).string();
  eng::Engine engine;
  eng::UiSystem& ui = engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  game::PlayerSettings* settings = nullptr;
};

TEST_F(SettingsPageTest, EveryPressIsWrittenToTheFileAtOnce) {
  openPage();
  ASSERT_TRUE(shown("SettingsPage"));
  EXPECT_FALSE(shown("Settings")) << "the page takes the panel's place";
  EXPECT_FALSE(ui.findButton("MusicVolumeMore")->interactable) << "at the default 100: no step above the range";
  // Volumes move by 10, so two presses take music from 100 to 80; sensitivities move by 0.25. The
  // newline ending each expected line stops a 0 from matching a longer number. Switches have no
  // value label, hence nullptr.
  const struct {
    const char* button;
    int presses;
    const char* line;
    const char* value;
  } cases[] = {
      {"MusicVolumeLess", 2, "volume.music = 80\n", "80%"},
      {"MasterVolumeLess", 1, "volume.master = 90\n", "90%"},
      {"EffectsVolumeLess", 10, "volume.effects = 0\n", "0%"},
      {"MouseSensitivityMore", 3, "look.mouseSensitivity = 1.75\n", "1.75x"},
      {"StickSensitivityLess", 1, "look.stickSensitivity = 0.75\n", "0.75x"},
      {"InvertLookBtn", 1, "look.invertVertical = 1\n", nullptr},
      {"DriftBackBtn", 1, "camera.driftBack = 0\n", nullptr},
      {"GhostBtn", 1, "replay.ghost = 0\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    for (int i = 0; i < c.presses; ++i) tap(c.button);
    EXPECT_NE(file().find(c.line), std::string::npos) << file();
    if (c.value) {
      // find_last_of looks from the end for either letter, which cuts off Less or More:
      // MusicVolumeLess is cut at index 11, giving MusicVolume and the label MusicVolumeValue.
      const std::string row = std::string(c.button).substr(0, std::string(c.button).find_last_of("LM"));
      EXPECT_EQ(engine.findObjectByPath(row + "Value", true)->getComponent<eng::UiText>()->text, c.value);
    }
  }
  EXPECT_FALSE(ui.findButton("EffectsVolumeLess")->interactable) << "nor below it";
  // Two presses down have left room above, so the button that was off at 100 works again.
  EXPECT_TRUE(ui.findButton("MusicVolumeMore")->interactable);
  tap("DriftBackBtn");
  EXPECT_NE(file().find("camera.driftBack = 1\n"), std::string::npos) << "a switch flips back";

  tap("SettingsPageBack");
  engine.runFrames(30);
  EXPECT_TRUE(shown("Settings"));
  EXPECT_FALSE(shown("SettingsPage"));
}

bool overlap(const eng::ScreenRect& a, const eng::ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(SettingsPageTest, NothingOverlapsOrLeavesTheScreenAtAnyWindowSize) {
  struct Size {
    int w, h;
  };
  auto check = [&](Size s, const std::string& card) {
    eng::Object* root = engine.findObjectByPath(card + "/Card", true);
    ASSERT_TRUE(root);
    // Every piece a player reads or presses: the card's direct children (a row's label, value and
    // buttons are each one), and the card itself kept inside the screen.
    std::vector<std::pair<std::string, eng::ScreenRect>> items;
    // activeSelf and not activeInHierarchy: the Settings panel is measured while the page has
    // taken its place, and a hidden parent would make every child look inactive.
    for (eng::Object* child : root->children())
      if (child->activeSelf()) items.push_back({child->name(), child->getComponent<eng::RectTransform>()->screenRect(s.w, s.h)});
    // Has to stay last: the loops below use that position to check the card against the screen but
    // not against its own contents.
    items.push_back({"Card", root->getComponent<eng::RectTransform>()->screenRect(s.w, s.h)});
    // Guards against passing on a nearly empty card; as the card itself is counted, at least five
    // active children are needed.
    ASSERT_GT(items.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i) {
      const eng::ScreenRect& r = items[i].second;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= float(s.w) + 0.5f && r.y + r.height <= float(s.h) + 0.5f)
          << items[i].first << " leaves the screen";
      if (i + 1 == items.size()) break;  // the card holds the rest
      for (size_t j = i + 1; j + 1 < items.size(); ++j)
        EXPECT_FALSE(overlap(r, items[j].second)) << items[i].first << " overlaps " << items[j].first;
    }
  };
  openPage();
  for (Size s : {Size{800, 600}, Size{1024, 768}, Size{1280, 720}, Size{1920, 1080}, Size{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    ui.setScreenSize(s.w, s.h);
    // A frame runs after the size changes and before either card is measured.
    engine.tick();
    check(s, "SettingsPage");
    check(s, "Settings");
  }
}

}  // namespace
