#include "game/scenes/GameplayInterface.h"

#include "game/ui/common/CancelButton.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "game/core/GameSounds.h"
#include "game/hud/LevelEndSummary.h"
#include "game/hud/MissionHud.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"
#include "game/ui/gameplay/GTLevelComplete.h"
#include "game/ui/gameplay/GTLevelFail.h"
#include "game/ui/gameplay/GTObjectiveControl.h"
#include "game/ui/gameplay/GTPause.h"
#include "game/ui/gameplay/GTRateUS.h"

// Layout on the 1280 x 720 reference canvas (origin bottom-left). Dialogs are a
// dark shade that takes every tap, with a rounded panel in the middle; buttons
// sit on the panel's lower edge. Button codes go in the tags, in decimal text.

namespace game {

namespace {

namespace ui = eng::ui;
using eng::Color;
using eng::Object;
using eng::Vec2;

constexpr Color kShade = Color::rgb(8, 12, 24, 170);
constexpr Color kPanel = Color::rgb(27, 36, 60, 252);
constexpr Color kTitle = Color::rgb(255, 206, 70);
constexpr Color kBody = Color::rgb(236, 240, 248);
constexpr Color kGreen = Color::rgb(67, 176, 92);
constexpr Color kBlue = Color::rgb(40, 132, 230);
constexpr Color kOrange = Color::rgb(236, 120, 52);
constexpr Color kGrey = Color::rgb(110, 120, 140);
constexpr float kPanelRadius = 28;
constexpr float kButtonRadius = 18;
constexpr Vec2 kButtonSize{220, 76};
constexpr float kButtonFont = 30;

/// A dialog: a full-screen shade (the screen object, hidden) holding a rounded panel.
Object& dialogPanel(Object& canvas, const char* screenName, Vec2 panelSize, Object*& screen) {
  eng::UiImage& shade = ui::image(canvas, screenName, ui::Layout::fill(), kShade);
  screen = &shade.object();
  eng::UiImage& panel = ui::image(*screen, "Panel", ui::Layout::centered(panelSize), kPanel);
  panel.cornerRadius = kPanelRadius;
  return panel.object();
}

eng::UiText& title(Object& panel, const char* name, std::string value) {
  return ui::text(panel, name, ui::Layout::at({0.5f, 1}, {panel.getComponent<eng::RectTransform>()->sizeDelta.x - 60, 64},
                                              {0, -26}, {0.5f, 1}),
                  std::move(value), 44, kTitle);
}

/// A dialog button at slot `slot` of `slots` along the panel's lower edge, tagged with its code.
template <class Dialog>
eng::UiButton& codeButton(Object& panel, Dialog& dialog, const char* name, const char* label, Color color, int code,
                          int slot, int slots) {
  const float panelWidth = panel.getComponent<eng::RectTransform>()->sizeDelta.x;
  const float step = panelWidth / float(slots);
  const float x = -panelWidth / 2 + step * (float(slot) + 0.5f);
  eng::UiButton& b = ui::button(panel, name, ui::Layout::at({0.5f, 0}, kButtonSize, {x, 34}, {0.5f, 0}), color, label,
                                kButtonFont);
  b.object().getComponent<eng::UiImage>()->cornerRadius = kButtonRadius;
  b.object().setTag(std::to_string(code));
  b.onClick.add({&dialog, {}}, [&dialog, &b] { dialog.ButtonClick(b); });
  return b;
}

void buildInPlayDisplay(Object& canvas, GTGamePlayUIManager& m) {
  Object& main = ui::rect(canvas, "MainUI", ui::Layout::fill());
  m._mainUI = &main;

  // Below the top banner strip, which sits at the top centre.
  eng::UiImage& clock = ui::image(main, "TimerPanel", ui::Layout::at({0.5f, 1}, {180, 64}, {0, -72}, {0.5f, 1}),
                                  Color::rgb(20, 26, 44, 190));
  clock.cornerRadius = 20;
  clock.raycastTarget = false;
  // Authored blank: only a level countdown writes here, and the mission display shows the
  // pill only while it has text.
  m._timerText = &ui::text(clock.object(), "TimerText", ui::Layout::fill(), "", 36, kBody);
  clock.object().setActive(false);

  eng::UiButton& pause = ui::button(main, "PauseBtn", ui::Layout::at({1, 1}, {88, 88}, {-22, -18}, {1, 1}),
                                    Color::rgb(20, 26, 44, 200), "II", 34);
  pause.object().getComponent<eng::UiImage>()->cornerRadius = 44;
  pause.onClick.add({&m, {}}, [&m] { m.PauseBtnClicked(); });

  eng::UiButton& infoBtn = ui::button(main, "InfoBtn", ui::Layout::at({1, 1}, {88, 88}, {-126, -18}, {1, 1}),
                                      Color::rgb(20, 26, 44, 200), "i", 38, kTitle);
  infoBtn.object().getComponent<eng::UiImage>()->cornerRadius = 44;
  infoBtn.onClick.add({&m, {}}, [&m] { m.GTInfoButtonClick(); });

  ui::joystick(main, "Joystick", ui::Layout::at({0, 0}, {230, 230}, {170, 170}));
  main.setActive(false);

  // The info panel sits under the top bar and lets taps through: play goes on while it is open.
  eng::UiImage& infoPanel =
      ui::image(canvas, "InfoScreen", ui::Layout::at({0.5f, 1}, {720, 150}, {0, -100}, {0.5f, 1}), kPanel);
  infoPanel.cornerRadius = 22;
  infoPanel.raycastTarget = false;
  // First child: the objective's text (the controller writes it there).
  ui::text(infoPanel.object(), "InfoText", ui::Layout::fill(24, 16, 24, 16), "", 28, kBody);
  m.infoscreen = &infoPanel.object();
  infoPanel.object().setActive(false);
}

void buildObjectiveDialog(Object& canvas, GTGamePlayUIManager& m) {
  Object* screen = nullptr;
  Object& panel = dialogPanel(canvas, "ObjectiveScreen", {860, 420}, screen);
  auto& dialog = screen->addComponent<GTObjectiveControl>();
  title(panel, "ObjectiveTitle", "OBJECTIVE");
  dialog._ObjectiveTxt = &ui::text(panel, "ObjectiveText", ui::Layout::fill(50, 130, 50, 100), "", 32, kBody);
  auto& source = screen->addComponent<eng::AudioSource>();
  source.volume = 0.6f;
  dialog.audioSource = &source;
  dialog.audioClip = gameSounds().typing;
  eng::UiButton& ok = ui::button(panel, "ObjectiveOkBtn", ui::Layout::at({0.5f, 0}, kButtonSize, {0, 34}, {0.5f, 0}),
                                 kGreen, "OK", kButtonFont);
  ok.object().getComponent<eng::UiImage>()->cornerRadius = kButtonRadius;
  ok.onClick.add({&dialog, {}}, [&dialog] { dialog.OKButtonClick(); });
  dialog.okBtn = &ok;
  ok.object().setActive(false);  // only the typing shows it
  m._ObjectiveScreen = screen;
  screen->setActive(false);
}

void buildPauseDialog(Object& canvas, GTGamePlayUIManager& m) {
  Object* screen = nullptr;
  Object& panel = dialogPanel(canvas, "PauseScreen", {820, 360}, screen);
  auto& dialog = screen->addComponent<GTPause>();
  title(panel, "PauseTitle", "PAUSED");
  ui::text(panel, "PauseMessage", ui::Layout::fill(40, 130, 40, 100), "The level waits for you.", 30, kBody);
  codeButton(panel, dialog, "PauseRetryBtn", "RETRY", kBlue, 0, 0, 3);
  codeButton(panel, dialog, "ResumeBtn", "RESUME", kGreen, 2, 1, 3);
  codeButton(panel, dialog, "PauseHomeBtn", "HOME", kOrange, 1, 2, 3);
  m._PauseScreen = screen;
  screen->setActive(false);
}

void buildLevelCompleteDialog(Object& canvas, GTGamePlayUIManager& m) {
  Object* screen = nullptr;
  Object& panel = dialogPanel(canvas, "LevelCompleteScreen", {820, 450}, screen);
  auto& dialog = screen->addComponent<GTLevelComplete>();
  // The buttons come first on the panel, Next second: the level runner hides it after the last level.
  codeButton(panel, dialog, "ReplayBtn", "REPLAY", kBlue, 0, 0, 3);
  codeButton(panel, dialog, "NextBtn", "NEXT", kGreen, 2, 1, 3);
  codeButton(panel, dialog, "CompleteHomeBtn", "HOME", kOrange, 1, 2, 3);
  title(panel, "CompleteTitle", "LEVEL COMPLETE");
  // Stars, time and best between the title and the buttons.
  hud::buildLevelEndSummary(*screen, panel);
  m._LevelCompltScreen = screen;
  screen->setActive(false);
}

void buildLevelFailDialog(Object& canvas, GTGamePlayUIManager& m) {
  Object* screen = nullptr;
  Object& panel = dialogPanel(canvas, "LevelFailScreen", {700, 380}, screen);
  auto& dialog = screen->addComponent<GTLevelFail>();
  title(panel, "FailTitle", "LEVEL FAILED");
  ui::text(panel, "FailMessage", ui::Layout::fill(40, 130, 40, 100), "You got caught!", 30, kBody);
  codeButton(panel, dialog, "FailRetryBtn", "RETRY", kBlue, 0, 0, 2);
  codeButton(panel, dialog, "FailHomeBtn", "HOME", kOrange, 1, 1, 2);
  m._LevelFailScreen = screen;
  screen->setActive(false);
}

void buildRateUsDialog(Object& canvas, GTGamePlayUIManager& m) {
  Object* screen = nullptr;
  Object& panel = dialogPanel(canvas, "RateUsScreen", {680, 340}, screen);
  auto& dialog = screen->addComponent<GTRateUS>();
  dialog.rateusText = &ui::text(panel, "RateUsText", ui::Layout::fill(40, 130, 40, 40), "", 36, kBody);
  codeButton(panel, dialog, "NotNowBtn", "NOT NOW", kGrey, 0, 0, 2);
  codeButton(panel, dialog, "RateNowBtn", "RATE", kGreen, 1, 1, 2);
  m._RateUsScreen = screen;
  screen->setActive(false);
}

void buildLoadingCover(Object& canvas, GTGamePlayUIManager& m) {
  eng::UiImage& cover = ui::image(canvas, "LoadingScreen", ui::Layout::fill(), Color::rgb(14, 18, 32));
  ui::text(cover.object(), "LoadingText", ui::Layout::centered({600, 80}), "LOADING...", 44, kTitle);
  m._LoadingScreen = &cover.object();
  cover.object().setActive(false);
}

}  // namespace

GTGamePlayUIManager& buildGameplayInterface(eng::Engine& e) {
  Object& canvas = ui::canvas(e, "GameplayUI", 10);
  // On the canvas root: the level runner hides the whole interface by deactivating the controller's object.
  auto& manager = canvas.addComponent<GTGamePlayUIManager>();
  // Back to front: play display, objective, pause, level end, rate-us over level complete, loading on top.
  buildInPlayDisplay(canvas, manager);
  buildObjectiveDialog(canvas, manager);
  buildPauseDialog(canvas, manager);
  buildLevelCompleteDialog(canvas, manager);
  buildLevelFailDialog(canvas, manager);
  buildRateUsDialog(canvas, manager);
  buildLoadingCover(canvas, manager);
  canvas.addComponent<CancelButton>().buttonNames = {"ResumeBtn", "PauseBtn"};
  // Its own canvas: the level runner hides this one during a cut-scene, when the letterbox shows.
  hud::buildMissionHud(e, manager);
  return manager;
}

}  // namespace game
