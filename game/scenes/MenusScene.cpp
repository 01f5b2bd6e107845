// The menus scene: the main menu and the panels it opens (settings, quit
// confirmation, level selection, more games, privacy notice), the new-games
// icon with its download popup, and the loading cover. Panels are dimmed
// full-screen blockers around a rounded card, so nothing behind them takes taps.
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "game/core/GameSounds.h"
#include "game/scenes/Scenes.h"
#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/GTMenusManager.h"
#include "game/ui/menus/GTMoreGames.h"
#include "game/ui/menus/GTSettings.h"
#include "game/ui/common/CancelButton.h"
#include "game/ui/menus/MenuArt.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/NewGamesIconScript.h"

namespace game {

namespace {

using eng::Color;
using eng::Object;
using eng::UiButton;
using eng::ui::Layout;

constexpr int kLevelCount = 20;

const Color kPanel = Color::rgb(26, 36, 68);
const Color kDim = Color::rgb(6, 10, 24, 170);
const Color kTextLight = Color::rgb(236, 240, 250);
const Color kGold = Color::rgb(255, 214, 90);
const Color kGreen = Color::rgb(67, 170, 92);
const Color kBlue = Color::rgb(58, 120, 220);
const Color kOrange = Color::rgb(238, 132, 36);
const Color kRed = Color::rgb(214, 66, 62);
const Color kGrey = Color::rgb(92, 102, 128);

/// Calls `fn(target)` on a click while `target` exists: the editor's "on click" binding.
template <class T, class Fn>
void bind(UiButton& button, T& target, Fn fn) {
  button.onClick.add({&button, {}}, [t = eng::Ref<T>(&target), fn] {
    if (T* p = t.get()) fn(*p);
  });
}

UiButton& menuButton(Object& parent, const std::string& name, const Layout& layout, Color color,
                     const std::string& label, float fontSize = 32) {
  UiButton& b = eng::ui::button(parent, name, layout, color, label, fontSize);
  b.object().getComponent<eng::UiImage>()->cornerRadius = layout.size.y * 0.3f;
  return b;
}

struct Modal {
  Object& screen;  ///< the dimmed full-screen blocker: what is shown and hidden
  Object& card;    ///< the rounded card on it
};

/// A hidden panel: a dimmed blocker over the whole canvas with a titled card of `size` in the middle.
Modal modal(Object& canvas, const std::string& name, eng::Vec2 size, const std::string& title) {
  Object& screen = eng::ui::image(canvas, name, Layout::fill(), kDim).object();
  eng::UiImage& card = eng::ui::image(screen, "Card", Layout::centered(size), kPanel);
  card.cornerRadius = 28;
  eng::ui::text(card.object(), "Title", Layout::at({0.5f, 1}, {size.x - 40, 70}, {0, -50}), title, 44, kGold);
  screen.setActive(false);
  return {screen, card.object()};
}

// ---- main menu

Object& buildMainMenu(Object& canvas, GTMenusManager& manager) {
  Object& menu = eng::ui::rect(canvas, "MainMenu", Layout::fill());
  eng::ui::text(menu, "Title", Layout::at({0.5f, 1}, {1000, 130}, {0, -110}), "School Missions", 96, kGold);
  eng::ui::text(menu, "Tagline", Layout::at({0.5f, 1}, {1000, 40}, {0, -190}), "Twenty missions, one school day", 28,
                kTextLight);

  struct Entry {
    const char* name;
    const char* label;
    const char* tag;
    Layout layout;
    Color color;
  };
  const Entry entries[] = {
      {"PlayBtn", "PLAY", "3", Layout::centered({380, 116}, {0, 40}), kGreen},
      {"SettingsBtn", "Settings", "1", Layout::centered({250, 84}, {-280, -100}), kBlue},
      {"RateBtn", "Rate Us", "6", Layout::centered({250, 84}, {0, -100}), kOrange},
      {"MoreGamesBtn", "More Games", "5", Layout::centered({250, 84}, {280, -100}), kBlue},
      {"ExitBtn", "Exit", "2", Layout::centered({250, 72}, {140, -210}), kRed},
  };
  for (const Entry& en : entries) {
    UiButton& b = menuButton(menu, en.name, en.layout, en.color, en.label, en.layout.size.y > 100 ? 54 : 32);
    b.object().setTag(en.tag);
    bind(b, manager, [&b](GTMenusManager& m) { m.menusButtonClick(b); });
    // The rate button also opens the store; its code alone only reports the tap.
    if (std::string(en.name) == "RateBtn") bind(b, manager, [](GTMenusManager& m) { m.GoToRateUs(); });
  }
  return menu;
}

void buildNewGames(Object& menu, Object& canvas) {
  Object& corner = eng::ui::rect(menu, "NewGames", Layout::at({0, 1}, {170, 210}, {120, -150}));
  eng::ui::text(corner, "Label", Layout::at({0.5f, 0}, {170, 36}, {0, 14}), "New Games", 26, kTextLight);
  struct Game {
    const char* name;
    const char* packageName;
    Color base, stripe;
  };
  const Game games[] = {
      {"NewGame1", "com.zk.citybusdriver", Color::rgb(240, 180, 40), Color::rgb(200, 70, 40)},
      {"NewGame2", "com.zk.farmtractor", Color::rgb(90, 190, 90), Color::rgb(30, 110, 60)},
      {"NewGame3", "com.zk.policechase", Color::rgb(60, 110, 230), Color::rgb(230, 230, 240)},
  };

  Modal popup = modal(canvas, "NewGamePopup", {560, 300}, "New Game");
  eng::ui::text(popup.card, "Message", Layout::centered({480, 60}, {0, 10}), "Download this game from the store?", 28,
                kTextLight);
  NewGamesIconScript& icons = corner.addComponent<NewGamesIconScript>();
  icons.newGamePopupPannel = &popup.screen;
  bool first = true;
  for (const Game& g : games) {
    UiButton& b = eng::ui::button(corner, g.name, Layout::centered({140, 140}, {0, 20}), Color{},
                                  "");
    eng::UiImage* look = b.object().getComponent<eng::UiImage>();
    look->sprite = menus::makeGameIcon(g.base, g.stripe);
    look->cornerRadius = 28;
    std::string package = g.packageName;
    bind(b, icons, [package](NewGamesIconScript& s) { s.OpenNewGameMarket(package); });
    b.object().setActive(first);
    first = false;
    icons.NewGameButtons.push_back(&b.object());
  }
  UiButton& now = menuButton(popup.card, "DownloadNow", Layout::centered({210, 72}, {-120, -90}), kGreen, "Download");
  bind(now, icons, [](NewGamesIconScript& s) { s.downloadNow(); });
  UiButton& later = menuButton(popup.card, "DownloadLater", Layout::centered({210, 72}, {120, -90}), kGrey, "Later");
  bind(later, icons, [](NewGamesIconScript& s) { s.downloadLater(); });
}

// ---- panels

Object& buildSettings(eng::Engine& e, Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "Settings", {640, 500}, "Settings");
  GTSettings& settings = m.screen.addComponent<GTSettings>();
  settings.btnImgList = {menus::makeSwitchLook(true), menus::makeSwitchLook(false)};

  auto row = [&](const char* label, float y) {
    eng::ui::text(m.card, std::string(label) + "Label", Layout::centered({240, 60}, {-150, y}), label, 34, kTextLight,
                  eng::TextAlign::MiddleLeft);
  };
  auto toggle = [&](const char* name, eng::Vec2 at, eng::TexturePtr authored) -> UiButton& {
    UiButton& b = eng::ui::button(m.card, name, Layout::centered({120, 60}, at), Color{});
    eng::UiImage* img = b.object().getComponent<eng::UiImage>();
    img->sprite = std::move(authored);
    img->cornerRadius = 0;  // the sprite brings its own rounded shape
    return b;
  };
  row("Sound", 110);
  UiButton& sound = toggle("SoundBtn", {150, 110}, settings.btnImgList[0]);
  row("Music", 30);
  UiButton& music = toggle("MusicBtn", {150, 30}, settings.btnImgList[0]);
  row("Graphics", -60);
  // The authored look of the quality options is the quality the program runs at now.
  bool high = e.app().qualityLevel() >= GTSettings::kHighEngineQuality;
  eng::ui::text(m.card, "LowLabel", Layout::centered({90, 34}, {10, -28}), "Low", 24, kTextLight);
  UiButton& low = toggle("LowQualityBtn", {10, -70}, settings.btnImgList[high ? 1 : 0]);
  eng::ui::text(m.card, "HighLabel", Layout::centered({90, 34}, {150, -28}), "High", 24, kTextLight);
  UiButton& hi = toggle("HighQualityBtn", {150, -70}, settings.btnImgList[high ? 0 : 1]);

  settings.soundImg = sound.object().getComponent<eng::UiImage>();
  settings.musicImg = music.object().getComponent<eng::UiImage>();
  settings.lowQuality = low.object().getComponent<eng::UiImage>();
  settings.highQuality = hi.object().getComponent<eng::UiImage>();
  bind(sound, settings, [](GTSettings& s) { s.SoundBtnClick(); });
  bind(music, settings, [](GTSettings& s) { s.MusicBtnClick(); });
  bind(low, settings, [](GTSettings& s) { s.SetLowQuality(); });
  bind(hi, settings, [](GTSettings& s) { s.SetHighQuality(); });

  UiButton& back = menuButton(m.card, "SettingsBack", Layout::centered({220, 70}, {0, -190}), kGrey, "Back");
  Object* screen = &m.screen;
  bind(back, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  return m.screen;
}

Object& buildExitConfirm(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "ExitConfirm", {600, 320}, "Quit");
  eng::ui::text(m.card, "Message", Layout::centered({520, 60}, {0, 20}), "Do you really want to quit the game?", 30,
                kTextLight);
  UiButton& no = menuButton(m.card, "ExitNo", Layout::centered({210, 72}, {-120, -90}), kGreen, "No");
  no.object().setTag("0");
  UiButton& yes = menuButton(m.card, "ExitYes", Layout::centered({210, 72}, {120, -90}), kRed, "Yes");
  yes.object().setTag("1");
  for (UiButton* b : {&no, &yes}) bind(*b, manager, [b](GTMenusManager& mm) { mm.exitScreenBtnActions(*b); });
  return m.screen;
}

Object& buildLevelSelection(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "LevelSelection", {820, 560}, "Select Level");
  GTLevelSelection& selection = m.screen.addComponent<GTLevelSelection>();
  Object& levels = eng::ui::rect(m.card, "Levels", Layout::centered({300, 300}, {0, 10}));
  selection._lvlsBtnsParent = &levels;
  const Color tints[] = {kBlue, kGreen, kOrange, Color::rgb(150, 90, 210), Color::rgb(30, 160, 170)};
  for (int i = 0; i < kLevelCount; ++i) {
    std::string number = std::to_string(i + 1);
    UiButton& b = eng::ui::button(levels, "Level" + number, Layout::fill(), tints[i % 5]);
    b.object().getComponent<eng::UiImage>()->cornerRadius = 40;
    b.object().setTag(std::to_string(i));
    // Every level starts locked; the refresh unlocks what has been earned.
    b.interactable = false;
    eng::UiImage& lock = eng::ui::image(b.object(), "Lock", Layout::fill(), Color::rgb(10, 12, 24, 170));
    lock.cornerRadius = 40;
    eng::ui::text(lock.object(), "Text", Layout::at({0.5f, 0}, {280, 50}, {0, 40}), "Locked", 30, kTextLight);
    eng::UiImage& glow = eng::ui::image(b.object(), "Glow", Layout::fill(14, 150, 14, 14), Color::rgb(255, 255, 255, 22));
    glow.cornerRadius = 30;
    glow.raycastTarget = false;
    eng::ui::text(b.object(), "Text", Layout::fill(0, 60, 0, 0), "Level " + number, 52);
    b.object().setActive(false);
    bind(b, selection, [&b](GTLevelSelection& s) { s.LvlButtonClick(b); });
    selection.selectedGlowLevel.push_back(&glow.object());
  }
  UiButton& left = menuButton(m.card, "LeftArrow", Layout::centered({96, 96}, {-280, 10}), kGrey, "<", 56);
  UiButton& right = menuButton(m.card, "RightArrow", Layout::centered({96, 96}, {280, 10}), kGrey, ">", 56);
  selection.leftClick = &left.object();
  selection.rightClick = &right.object();
  bind(left, selection, [](GTLevelSelection& s) { s.leftclickedbtn(); });
  bind(right, selection, [](GTLevelSelection& s) { s.rightclickedbtn(); });

  UiButton& back = menuButton(m.card, "LevelSelectionBack", Layout::centered({220, 70}, {0, -215}), kGrey, "Back");
  Object* screen = &m.screen;
  bind(back, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  return m.screen;
}

Object& buildMoreGames(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "MoreGames", {620, 320}, "More Games");
  GTMoreGames& more = m.screen.addComponent<GTMoreGames>();
  eng::ui::text(m.card, "Message", Layout::centered({540, 60}, {0, 20}), "See more games from our studio in the store?",
                28, kTextLight);
  UiButton& yes = menuButton(m.card, "MoreGamesYes", Layout::centered({210, 72}, {-120, -90}), kGreen, "Yes");
  bind(yes, more, [](GTMoreGames& g) { g.moreAppsButtonAction(); });
  UiButton& no = menuButton(m.card, "MoreGamesNo", Layout::centered({210, 72}, {120, -90}), kGrey, "No");
  Object* screen = &m.screen;
  bind(no, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  return m.screen;
}

Object& buildPrivacyNotice(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "PrivacyNotice", {840, 400}, "Privacy");
  eng::ui::text(m.card, "Message", Layout::centered({680, 120}, {0, 40}),
                "We use anonymous game events to improve the game and to show ads. Read our policy to learn more.",
                27, kTextLight);
  Object* screen = &m.screen;
  UiButton& policy = menuButton(m.card, "PrivacyPolicyBtn", Layout::centered({240, 72}, {-250, -110}), kBlue, "Read Policy",
                                28);
  bind(policy, manager, [](GTMenusManager& mm) {
    mm.PrivacyAnalytics();
    mm.PrivacyPolicy();
  });
  UiButton& ok = menuButton(m.card, "PrivacyOk", Layout::centered({200, 72}, {0, -110}), kGreen, "OK");
  bind(ok, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  UiButton& no = menuButton(m.card, "PrivacyNo", Layout::centered({240, 72}, {250, -110}), kGrey, "No Thanks", 28);
  bind(no, manager, [screen](GTMenusManager& mm) {
    mm.PrivacyNoBtn();
    mm.backToMainMenuFrom(*screen);
  });
  return m.screen;
}

Object& buildLoadingCover(Object& canvas, Object*& icon) {
  eng::UiImage& cover = eng::ui::image(canvas, "LoadingCover", Layout::fill(), Color{},
                                       menus::makeVerticalGradient(Color::rgb(40, 60, 120), Color::rgb(10, 16, 40)));
  eng::ui::text(cover.object(), "Title", Layout::at({0.5f, 1}, {1000, 120}, {0, -200}), "School Missions", 80, kGold);
  eng::UiImage& badge = eng::ui::image(cover.object(), "LoadingIcon", Layout::at({0.5f, 0}, {340, 70}, {0, 130}),
                                       Color::rgb(0, 0, 0, 90));
  badge.cornerRadius = 35;
  eng::ui::text(badge.object(), "Text", Layout::fill(), "Loading...", 32);
  badge.object().setActive(false);
  cover.object().setActive(false);
  icon = &badge.object();
  return cover.object();
}

}  // namespace

void buildMenusScene(eng::Engine& e) {
  // The first scene that holds the sound manager keeps it for the run; a later copy removes itself.
  buildSoundManager(e);

  GTMenusManager& manager = e.createObject("MenusManager").addComponent<GTMenusManager>();
  Object& canvas = eng::ui::canvas(e, "MenusCanvas");
  eng::ui::image(canvas, "Background", Layout::fill(), Color{},
                 menus::makeVerticalGradient(Color::rgb(76, 140, 222), Color::rgb(22, 40, 96)));

  Object& mainMenu = buildMainMenu(canvas, manager);
  UiButton& privacy = menuButton(mainMenu, "PrivacyBtn", Layout::centered({250, 72}, {-140, -210}), kGrey, "Privacy");
  buildNewGames(mainMenu, canvas);

  manager._mainmenuScreen = &mainMenu;
  manager._settingsScreen = &buildSettings(e, canvas, manager);
  manager._exitScreen = &buildExitConfirm(canvas, manager);
  manager._levelSelection = &buildLevelSelection(canvas, manager);
  manager._moreGamesPopupScreen = &buildMoreGames(canvas, manager);
  Object& notice = buildPrivacyNotice(canvas, manager);
  privacy.onClick.add({&privacy, {}}, [n = eng::Ref<Object>(&notice)] {
    menus::clickSound();
    if (Object* o = n.get()) o->setActive(true);
  });
  Object* icon = nullptr;
  manager._LoadingImage = &buildLoadingCover(canvas, icon);
  manager.loadingIcon = icon;
  // Escape backs out of the panel on top; on the main menu it asks whether to quit.
  canvas.addComponent<CancelButton>().buttonNames = {"DownloadLater", "MoreGamesNo", "PrivacyOk", "ExitNo",
                                                     "SettingsBack", "LevelSelectionBack", "ExitBtn"};
}

}  // namespace game
