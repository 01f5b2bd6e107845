// The menus scene: the main menu over a slow flight across the campus, and the
// panels it opens (settings, quit confirmation, level selection, more games,
// privacy notice), the new-games icon with its download popup, and the loading
// cover. Panels are dimmed full-screen blockers around a card, so nothing behind
// them takes taps; they ease in and out without delaying anything.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/ui/Motion.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/ViewCapture.h"
#include "game/core/GameSounds.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/campus/CampusBuilder.h"
#include "game/scenes/campus/CampusData.h"
#include "game/ui/common/CancelButton.h"
#include "game/cast/Cast.h"
#include "game/ui/menus/GTEnding.h"
#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/GTMenusManager.h"
#include "game/ui/menus/GTMoreGames.h"
#include "game/ui/menus/GTSettings.h"
#include "game/ui/menus/LevelThumbnails.h"
#include "game/ui/menus/MenuArt.h"
#include "game/ui/menus/MenuLook.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/NewGamesIconScript.h"
#include "game/ui/menus/SettingsPage.h"
#include "game/core/PlayerSettings.h"

namespace game {

namespace {

using eng::Color;
using eng::Object;
using eng::UiButton;
using eng::UiIcon;
using eng::ui::Layout;

// Sets how many cards and dots the level selection builds. It does not follow the campus file: if
// the file has fewer levels, the extra cards are still made, with an empty name.
constexpr int kLevelCount = 20;
// A 16:9 picture, close to the shape of the frames that show it: 332 by 187 on a level card and
// 208 by 117 on a neighbour's card. Change these sizes together, or the captured view looks
// stretched.
constexpr int kThumbWidth = 320, kThumbHeight = 180;

const Color kPanel = Color::rgb(26, 36, 68, 246);
const Color kDim = Color::rgb(6, 10, 24, 170);
const Color kTextLight = Color::rgb(236, 240, 250);
const Color kTextSoft = Color::rgb(184, 194, 222);
const Color kGold = Color::rgb(255, 214, 90);
const Color kOutline = Color::rgb(22, 30, 64);
const Color kGreen = Color::rgb(67, 170, 92);
const Color kBlue = Color::rgb(58, 120, 220);
const Color kOrange = Color::rgb(238, 132, 36);
const Color kRed = Color::rgb(214, 66, 62);
const Color kGrey = Color::rgb(92, 102, 128);
const Color kCardFace = Color::rgb(250, 246, 236);

/// Calls `fn(target)` on a click while `target` exists: the editor's "on click" binding.
template <class T, class Fn>
void bind(UiButton& button, T& target, Fn fn) {
  // The Ref guards only the target. The closure keeps its own copy of fn, so anything fn captures
  // by reference or by plain pointer must live as long as the button. Each call adds another
  // listener, which is how one button can have two actions.
  button.onClick.add({&button, {}}, [t = eng::Ref<T>(&target), fn] {
    if (T* p = t.get()) fn(*p);
  });
}

/// A title in the rounded display face with an outline and a soft shadow, readable over anything.
eng::UiText& title(Object& parent, const std::string& name, const Layout& layout, const std::string& value, float size,
                   Color color = kGold) {
  eng::UiText& t = eng::ui::text(parent, name, layout, value, size, color);
  t.font = eng::UiFont::Display;
  // The outline grows with the letters but never gets thinner than 2: size 46 gives 2.76, while
  // anything below about 33 stays at 2.
  t.outlineWidth = std::max(2.0f, size * 0.06f);
  t.outlineColor = kOutline;
  t.shadowColor = Color::rgb(0, 0, 0, 110);
  t.shadowOffset = {0, size * 0.06f};
  return t;
}

/// A raised button with its label (and an icon before it when given).
UiButton& menuButton(Object& parent, const std::string& name, const Layout& layout, Color color,
                     const std::string& label, float fontSize = 32, std::optional<UiIcon> icon = std::nullopt) {
  UiButton& b = eng::ui::button(parent, name, layout, color, label, fontSize);
  // The rounding follows the height, so buttons of different heights keep the same character: 116
  // high gives a radius of 34.8, 72 high gives 21.6.
  b.object().getComponent<eng::UiImage>()->cornerRadius = layout.size.y * 0.3f;
  // The label is found by its child name "Text". A button without that child, or with a child that
  // has no text component, simply goes without the shadow.
  if (eng::UiText* t = b.object().findChild("Text") ? b.object().findChild("Text")->getComponent<eng::UiText>() : nullptr) {
    t->shadowColor = Color::rgb(0, 0, 0, 70);
    t->shadowOffset = {0, 2};
  }
  if (icon) {
    const float side = fontSize * 1.15f;
    // Icon and label share the middle: the icon left of the words.
    const float labelWidth = float(label.size()) * fontSize * 0.47f;
    // The label's width is estimated at 0.47 of the font size per byte, not measured. "Settings"
    // at size 32 counts as about 120 wide and its icon is 36.8, so the icon's centre goes to about
    // -82.6 and the words move right by 22.4. A label with multi-byte characters would count as
    // wider than it looks.
    eng::ui::icon(b.object(), "Icon", Layout::centered({side, side}, {-(labelWidth + side) / 2 - 4, 0}), *icon);
    if (Object* text = b.object().findChild("Text"))
      text->getComponent<eng::RectTransform>()->anchoredPosition.x = side / 2 + 4;
  }
  return b;
}

/// A round button holding only an icon (the carousel's arrows).
UiButton& iconButton(Object& parent, const std::string& name, const Layout& layout, Color color, UiIcon icon) {
  UiButton& b = eng::ui::button(parent, name, layout, color);
  // Half the width gives a full circle only when the layout is square, as with the 96 by 96
  // arrows, whose radius becomes 48.
  b.object().getComponent<eng::UiImage>()->cornerRadius = layout.size.x / 2;
  eng::ui::icon(b.object(), "Icon", Layout::centered({layout.size.x * 0.5f, layout.size.y * 0.5f}), icon);
  return b;
}

// Holds references only, so it can be returned by value, but it is a local in each builder. Click
// handlers must therefore capture a pointer to the screen object, not the Modal.
struct Modal {
  Object& screen;  ///< the dimmed full-screen blocker: what is shown and hidden
  Object& card;    ///< the card on it
};

/// A hidden panel: a dimmed blocker over the whole canvas with a titled card of `size` in the
/// middle, which pops in when shown and fades when hidden.
Modal modal(Object& canvas, const std::string& name, eng::Vec2 size, const std::string& heading) {
  // The screen fills the canvas and the card is its child, so switching the screen on or off takes
  // the card and everything later built on it along.
  Object& screen = eng::ui::image(canvas, name, Layout::fill(), kDim).object();
  eng::UiImage& card = eng::ui::image(screen, "Card", Layout::centered(size), kPanel);
  card.cornerRadius = 34;
  card.surface = eng::UiSurface::Card;
  title(card.object(), "Title", Layout::at({0.5f, 1}, {size.x - 40, 70}, {0, -52}), heading, 46);
  eng::UiTransition& motion = screen.addComponent<eng::UiTransition>();
  motion.pop = &card.object();
  // The panel is hidden before its contents exist. Callers go on adding children to the inactive
  // card, and nothing shows until the screen is set active.
  screen.setActive(false);
  return {screen, card.object()};
}

// Plain text with the menu's default size and light colour. It returns the text so that a caller
// can still adjust it, as the setting switches do with the alignment.
eng::UiText& bodyText(Object& parent, const std::string& name, const Layout& layout, const std::string& value,
                      float size = 28, Color color = kTextLight) {
  return eng::ui::text(parent, name, layout, value, size, color);
}

// ---- the campus behind the menu

std::string readFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, just like an empty file, and callers test
  // for that. Binary mode keeps the bytes unchanged, so the hash made from the text depends on the
  // file alone.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parsed campus together with its raw text. The data is empty when reading or parsing failed,
// so each user has to test it first; the text is kept because the thumbnails' hash is made from
// it.
struct Campus {
  std::optional<campus::CampusData> data;
  std::string text;
};

// Reads and parses the campus once for the whole scene. A failure is only logged, and the menus
// are then built without the flight, thumbnails and level names. Empty text is never parsed, so in
// that case the brackets in the warning stay empty.
Campus readCampus(eng::Engine& e) {
  Campus c;
  c.text = readFile(campus::defaultCampusPath());
  std::vector<std::string> warnings;
  std::string error;
  if (!c.text.empty()) c.data = campus::parseCampusData(c.text, warnings, error);
  if (!c.data) e.log().warning("Menus: no campus to show behind the menu (" + error + ")");
  return c;
}

/// The campus under a slow flying camera, where a picture is drawn at all.
void buildCampusFlight(eng::Engine& e, const Campus& c) {
  // This condition has to match overCampus in buildMenusScene. If the two differed, the
  // translucent shade could lie over an empty view, or the painted sky could hide the flight.
  if (e.app().headless() || !c.data) return;
  campus::buildCampusEnvironment(e, *c.data);
  Object& cam = e.createObject("MenuCamera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>().fieldOfView = 50;
  GTMenuFlight& flight = cam.addComponent<GTMenuFlight>();
  // The flight's radius scales with the ground: a half width of 50 would give 31, well inside the
  // edge.
  flight.radius = c.data->groundHalf * 0.62f;
}

/// The level thumbnails: the start view of each level through a camera that never shows on screen.
std::shared_ptr<LevelThumbnails> makeThumbnails(eng::Engine& e, const Campus& c) {
  if (!c.data) return nullptr;
  Object& cam = e.createObject("ThumbnailCamera");
  eng::Camera& camera = cam.addComponent<eng::Camera>();
  camera.fieldOfView = 55;
  camera.setEnabled(false);  // only captures look through it
  // Each level seen from behind its start, looking the way to its goal.
  std::vector<std::pair<eng::Vec2, eng::Vec2>> views;
  for (const campus::LevelDef& l : c.data->levels) views.push_back({l.start, l.destination});
  eng::Ref<eng::Camera> ref(&camera);
  auto render = [ref, views](int level, eng::Texture& out) {
    eng::ViewCapture* capture = eng::ViewCapture::active();
    eng::Camera* cam = ref.get();
    if (!capture || !cam || level < 0 || level >= int(views.size())) return false;
    auto [start, goal] = views[size_t(level)];
    eng::Vec2 way{goal.x - start.x, goal.y - start.y};
    const float length = std::max(0.01f, way.length());
    way = {way.x / length, way.y / length};
    // Only a step behind the start: further back, the gate's sign would fill the picture.
    eng::Vec3 at{start.x - way.x * 1.5f, 3.4f, start.y - way.y * 1.5f};
    eng::Vec3 look{start.x + way.x * 14 - at.x, 1.2f - at.y, start.y + way.y * 14 - at.z};
    cam->object().setPosition(at);
    cam->object().setRotation(eng::Quat::lookRotation(look));
    return capture->captureView(*cam, kThumbWidth, kThumbHeight, out);
  };
  return std::make_shared<LevelThumbnails>(e.app().cacheDir().empty() ? std::string() : e.app().cacheDir() + "/level-thumbs",
                                           LevelThumbnails::hash(c.text, LevelThumbnails::hash("level thumbnails 3")),
                                           kThumbWidth, kThumbHeight, render);
}

// ---- main menu

Object& buildMainMenu(Object& canvas, GTMenusManager& manager) {
  Object& menu = eng::ui::rect(canvas, "MainMenu", Layout::fill());
  // The title and its ribbon, below the banner's strip along the top and between the corner
  // icons; the block is as wide as the title's letters, and shrinks to fit a narrower screen.
  Object& block = eng::ui::rect(menu, "TitleBlock", Layout::at({0.5f, 1}, {860, 180}, {0, -160}));
  menu.addComponent<GTTitleFit>().title = block.getComponent<eng::RectTransform>();
  title(block, "Title", Layout::at({0.5f, 1}, {860, 110}, {0, -55}), "School Missions", 96).wrap = false;
  eng::UiImage& ribbon = eng::ui::image(block, "Ribbon", Layout::at({0.5f, 1}, {520, 44}, {0, -140}), Color::rgb(20, 140, 150, 235));
  ribbon.cornerRadius = 22;
  bodyText(ribbon.object(), "Tagline", Layout::fill(), "Twenty missions, one school day", 26);

  struct Entry {
    const char* name;
    const char* label;
    const char* tag;
    Layout layout;
    Color color;
    std::optional<UiIcon> icon;
  };
  const Entry entries[] = {
      {"PlayBtn", "PLAY", "3", Layout::centered({380, 116}, {0, 22}), kGreen, UiIcon::Play},
      {"SettingsBtn", "Settings", "1", Layout::centered({250, 84}, {-280, -106}), kBlue, UiIcon::Gear},
      {"RateBtn", "Rate Us", "6", Layout::centered({250, 84}, {0, -106}), kOrange, UiIcon::Star},
      {"MoreGamesBtn", "More Games", "5", Layout::centered({250, 84}, {280, -106}), kBlue, std::nullopt},
      {"ExitBtn", "Exit", "2", Layout::centered({250, 72}, {140, -212}), kRed, UiIcon::Close},
  };
  for (const Entry& en : entries) {
    UiButton& b = menuButton(menu, en.name, en.layout, en.color, en.label, en.layout.size.y > 100 ? 54 : 32, en.icon);
    b.object().setTag(en.tag);
    bind(b, manager, [&b](GTMenusManager& m) { m.menusButtonClick(b); });
    // The rate button also opens the store; its code alone only reports the tap.
    if (std::string(en.name) == "RateBtn") bind(b, manager, [](GTMenusManager& m) { m.GoToRateUs(); });
  }
  return menu;
}

void buildNewGames(Object& menu, Object& canvas) {
  Object& corner = eng::ui::rect(menu, "NewGames", Layout::at({0, 1}, {170, 210}, {120, -150}));
  eng::UiImage& plate = eng::ui::image(corner, "Plate", Layout::at({0.5f, 0}, {160, 40}, {0, 14}), Color::rgb(10, 16, 40, 170));
  plate.cornerRadius = 20;
  plate.raycastTarget = false;
  bodyText(corner, "Label", Layout::at({0.5f, 0}, {170, 36}, {0, 16}), "New Games", 24);
  struct Game {
    const char* name;
    const char* packageName;
    const char* subject;
    Color colour;
  };
  const Game games[] = {
      {"NewGame1", "com.zk.busdriver", "bus", Color::rgb(235, 120, 30)},
      {"NewGame2", "com.zk.farmtractor", "tractor", Color::rgb(60, 160, 70)},
      {"NewGame3", "com.zk.policechase", "police", Color::rgb(40, 80, 200)},
  };

  Modal popup = modal(canvas, "NewGamePopup", {580, 320}, "New Game");
  bodyText(popup.card, "Message", Layout::centered({500, 60}, {0, 14}), "Download this game from the store?");
  NewGamesIconScript& icons = corner.addComponent<NewGamesIconScript>();
  icons.newGamePopupPannel = &popup.screen;
  bool first = true;
  for (const Game& g : games) {
    UiButton& b = eng::ui::button(corner, g.name, Layout::centered({140, 140}, {0, 24}), Color::rgb(255, 255, 255));
    eng::UiImage* look = b.object().getComponent<eng::UiImage>();
    look->sprite = menus::makeGameIcon(g.subject, g.colour);
    look->cornerRadius = 30;
    look->surface = eng::UiSurface::Card;
    std::string package = g.packageName;
    bind(b, icons, [package](NewGamesIconScript& s) { s.OpenNewGameMarket(package); });
    b.object().setActive(first);
    first = false;
    icons.NewGameButtons.push_back(&b.object());
    icons.NewGamePackages.push_back(g.packageName);
  }
  UiButton& now = menuButton(popup.card, "DownloadNow", Layout::centered({210, 72}, {-120, -96}), kGreen, "Download");
  bind(now, icons, [](NewGamesIconScript& s) { s.downloadNow(); });
  UiButton& later = menuButton(popup.card, "DownloadLater", Layout::centered({210, 72}, {120, -96}), kGrey, "Later");
  bind(later, icons, [](NewGamesIconScript& s) { s.downloadLater(); });
}

// ---- panels

/// A switch's pill at `at` in `card`: its track pictured `trackSprite` until something sets its
/// override, and a knob that slides to the on side while the track shows `onLook`.
UiButton& switchPill(Object& card, const std::string& name, eng::Vec2 at, const eng::TexturePtr& onLook,
                     const eng::TexturePtr& trackSprite) {
  UiButton& b = eng::ui::button(card, name, Layout::centered({124, 62}, at), Color::rgb(255, 255, 255));
  eng::UiImage* track = b.object().getComponent<eng::UiImage>();
  track->sprite = trackSprite;
  track->cornerRadius = 31;
  track->surface = eng::UiSurface::Flat;
  eng::UiImage& knob = eng::ui::image(b.object(), "Knob", Layout::centered({50, 50}), Color::rgb(255, 255, 255));
  knob.cornerRadius = 25;
  knob.surface = eng::UiSurface::Card;
  knob.raycastTarget = false;
  GTSwitchLook& look = b.object().addComponent<GTSwitchLook>();
  look.track = track;
  look.onLook = onLook;
  look.knob = knob.object().getComponent<eng::RectTransform>();
  return b;
}

/// A switch: a pill whose picture the settings set, a knob that slides to match, an icon before it.
UiButton& settingSwitch(Object& card, const char* name, float y, const char* label, UiIcon onIcon, UiIcon offIcon,
                        const GTSettings& settings) {
  eng::UiImage& iconImage = eng::ui::icon(card, std::string(name) + "Icon", Layout::centered({54, 54}, {-230, y}), onIcon);
  bodyText(card, std::string(label) + "Label", Layout::centered({240, 60}, {-60, y}), label, 34, kTextLight)
      .alignment = eng::TextAlign::MiddleLeft;
  UiButton& b = switchPill(card, name, {190, y}, settings.btnImgList[0], settings.btnImgList[0]);
  GTSwitchLook& look = *b.object().getComponent<GTSwitchLook>();
  look.icon = &iconImage;
  look.iconOn = eng::iconTexture(onIcon);
  look.iconOff = eng::iconTexture(offIcon);
  return b;
}

// ---- the settings' second page: volumes and the view

/// The page's two columns, canvas units from the card's centre, and the rows' spacing.
constexpr float kPageColumnX = 250, kPageFirstRowY = 84, kPageRowStep = 72;

/// A row's name, left-aligned at the start of its column.
void pageLabel(Object& card, const std::string& name, float x, float y, const char* label) {
  bodyText(card, name + "Label", Layout::centered({210, 56}, {x - 120, y}), label, 30).alignment =
      eng::TextAlign::MiddleLeft;
}

/// A value stepped with - and + buttons: "<name>Less", "<name>Value", "<name>More".
void pageStepper(Object& card, SettingsPage& page, const std::string& name, float x, float y, const char* label,
                 std::string_view key) {
  pageLabel(card, name, x, y, label);
  // The signs are drawn bars, not letters: the font's hyphen is a thin dash beside its plus.
  auto round = [&](const std::string& n, float at, bool plus) -> UiButton& {
    UiButton& b = menuButton(card, n, Layout::centered({58, 58}, {at, y}), kBlue, "");
    b.object().getComponent<eng::UiImage>()->cornerRadius = 29;
    for (eng::Vec2 bar : plus ? std::vector<eng::Vec2>{{24, 6}, {6, 24}} : std::vector<eng::Vec2>{{24, 6}}) {
      eng::UiImage& line = eng::ui::image(b.object(), "Sign", Layout::centered(bar), kTextLight);
      line.cornerRadius = 3;
      line.raycastTarget = false;
    }
    return b;
  };
  UiButton& less = round(name + "Less", x + 40, false);
  eng::UiText& value = bodyText(card, name + "Value", Layout::centered({96, 56}, {x + 120, y}), "", 30, kGold);
  UiButton& more = round(name + "More", x + 200, true);
  const std::string k(key);
  bind(less, page, [k](SettingsPage& p) { p.step(k, -1); });
  bind(more, page, [k](SettingsPage& p) { p.step(k, +1); });
  page.rows.push_back({k, &value, &less, &more, {}});
}

/// A switch in the panel's look: "<name>" is the pill to press, its knob slides to match.
void pageSwitch(Object& card, SettingsPage& page, const std::string& name, float x, float y, const char* label,
                std::string_view key) {
  pageLabel(card, name, x, y, label);
  UiButton& b = switchPill(card, name, {x + 150, y}, page.onLook, page.offLook);
  eng::UiImage* track = b.object().getComponent<eng::UiImage>();
  const std::string k(key);
  bind(b, page, [k](SettingsPage& p) { p.toggle(k); });
  page.rows.push_back({k, {}, {}, {}, track});
}

/// The "More" button of the settings panel opens this page in its place; its Back returns.
void buildSettingsPage(Object& canvas, Object& settingsCard, Object& settingsScreen,
                       const std::array<eng::TexturePtr, 2>& looks) {
  using game::PlayerSettings;
  Modal m = modal(canvas, "SettingsPage", {1000, 540}, "More Settings");
  SettingsPage& page = m.screen.addComponent<SettingsPage>();
  page.onLook = looks[0];
  page.offLook = looks[1];
  const float left = -kPageColumnX, right = kPageColumnX;
  auto rowY = [](int row) { return kPageFirstRowY - kPageRowStep * float(row); };
  title(m.card, "VolumeHeading", Layout::centered({440, 50}, {left, kPageFirstRowY + 66}), "Volume", 34, kTextSoft);
  title(m.card, "CameraHeading", Layout::centered({440, 50}, {right, kPageFirstRowY + 66}), "Camera", 34, kTextSoft);
  pageStepper(m.card, page, "MasterVolume", left, rowY(0), "Master", PlayerSettings::kMasterVolume);
  pageStepper(m.card, page, "MusicVolume", left, rowY(1), "Music", PlayerSettings::kMusicVolume);
  pageStepper(m.card, page, "EffectsVolume", left, rowY(2), "Effects", PlayerSettings::kEffectsVolume);
  pageSwitch(m.card, page, "GhostBtn", left, rowY(3), "Best-run ghost", PlayerSettings::kGhost);
  pageStepper(m.card, page, "MouseSensitivity", right, rowY(0), "Mouse speed", PlayerSettings::kMouseSensitivity);
  pageStepper(m.card, page, "StickSensitivity", right, rowY(1), "Stick speed", PlayerSettings::kStickSensitivity);
  pageSwitch(m.card, page, "InvertLookBtn", right, rowY(2), "Invert look", PlayerSettings::kInvertVertical);
  pageSwitch(m.card, page, "DriftBackBtn", right, rowY(3), "Drift back", PlayerSettings::kDriftBack);

  Object* page_ = &m.screen;
  Object* settings = &settingsScreen;
  auto swap = [](Object* from, Object* to) {
    menus::clickSound();
    from->setActive(false);
    to->setActive(true);
  };
  UiButton& more = menuButton(settingsCard, "SettingsMore", Layout::centered({220, 70}, {120, -196}), kBlue, "More", 32);
  more.onClick.add({&more, {}}, [=] { swap(settings, page_); });
  UiButton& back = menuButton(m.card, "SettingsPageBack", Layout::centered({220, 70}, {0, -206}), kGrey, "Back", 32,
                              UiIcon::ArrowLeft);
  back.onClick.add({&back, {}}, [=] { swap(page_, settings); });
}

Object& buildSettings(eng::Engine& e, Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "Settings", {660, 520}, "Settings");
  GTSettings& settings = m.screen.addComponent<GTSettings>();
  // Entry 0 fills a switch's track or the chosen half of the quality control with the "go" green;
  // entry 1 leaves a faint track.
  settings.btnImgList = {eng::makeSolidTexture(1, 1, 67, 190, 110, 255), eng::makeSolidTexture(1, 1, 255, 255, 255, 40)};

  UiButton& sound = settingSwitch(m.card, "SoundBtn", 112, "Sound", UiIcon::SoundOn, UiIcon::SoundOff, settings);
  UiButton& music = settingSwitch(m.card, "MusicBtn", 28, "Music", UiIcon::MusicOn, UiIcon::MusicOff, settings);

  // Graphics: one two-way control, its chosen half filled.
  bodyText(m.card, "GraphicsLabel", Layout::centered({400, 44}, {0, -46}), "Graphics", 30, kTextSoft);
  eng::UiImage& control = eng::ui::image(m.card, "QualityControl", Layout::centered({360, 70}, {0, -104}),
                                         Color::rgb(8, 12, 30, 150));
  control.cornerRadius = 35;
  control.raycastTarget = false;
  // The look the control starts with is the quality the program runs at now (read back at start).
  const bool high = e.app().qualityLevel() >= GTSettings::kHighEngineQuality;
  auto half = [&](const char* name, const char* label, float x, bool chosen) -> UiButton& {
    UiButton& b = eng::ui::button(control.object(), name, Layout::centered({172, 58}, {x, 0}), Color::rgb(255, 255, 255));
    eng::UiImage* img = b.object().getComponent<eng::UiImage>();
    img->sprite = settings.btnImgList[chosen ? 0 : 1];
    img->cornerRadius = 29;
    img->surface = eng::UiSurface::Flat;
    bodyText(b.object(), "Text", Layout::fill(), label, 28);
    return b;
  };
  UiButton& low = half("LowQualityBtn", "Low", -88, !high);
  UiButton& hi = half("HighQualityBtn", "High", 88, high);

  settings.soundImg = sound.object().getComponent<eng::UiImage>();
  settings.musicImg = music.object().getComponent<eng::UiImage>();
  settings.lowQuality = low.object().getComponent<eng::UiImage>();
  settings.highQuality = hi.object().getComponent<eng::UiImage>();
  bind(sound, settings, [](GTSettings& s) { s.SoundBtnClick(); });
  bind(music, settings, [](GTSettings& s) { s.MusicBtnClick(); });
  bind(low, settings, [](GTSettings& s) { s.SetLowQuality(); });
  bind(hi, settings, [](GTSettings& s) { s.SetHighQuality(); });

  UiButton& back = menuButton(m.card, "SettingsBack", Layout::centered({220, 70}, {-120, -196}), kGrey, "Back", 32,
                              UiIcon::ArrowLeft);
  Object* screen = &m.screen;
  bind(back, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  buildSettingsPage(canvas, m.card, m.screen, settings.btnImgList);
  return m.screen;
}

Object& buildExitConfirm(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "ExitConfirm", {620, 330}, "Quit");
  bodyText(m.card, "Message", Layout::centered({540, 60}, {0, 18}), "Do you really want to quit the game?", 30);
  UiButton& no = menuButton(m.card, "ExitNo", Layout::centered({210, 72}, {-120, -96}), kGreen, "No");
  no.object().setTag("0");
  UiButton& yes = menuButton(m.card, "ExitYes", Layout::centered({210, 72}, {120, -96}), kRed, "Yes");
  yes.object().setTag("1");
  // Both answers share one handler, which gets the button and can tell them apart by the tags "0"
  // and "1". The loop variable is a pointer, so it is captured by value; a reference to it would
  // dangle after the loop.
  for (UiButton* b : {&no, &yes}) bind(*b, manager, [b](GTMenusManager& mm) { mm.exitScreenBtnActions(*b); });
  return m.screen;
}

/// A neighbour's card peeking out beside the current one (a picture only: taps go to the arrows).
CardPeek peekCard(Object& parent, const char* name, float x, eng::TexturePtr standIn) {
  eng::UiImage& card = eng::ui::image(parent, name, Layout::centered({232, 250}, {x, 0}), Color::rgb(200, 206, 224, 200));
  card.cornerRadius = 26;
  // The card and its thumbnail ignore taps. With its centre at 330 and a width of 232 a card
  // reaches 446, while the arrow beside it begins at 426, so the two overlap by 20.
  card.raycastTarget = false;
  eng::UiImage& thumb = eng::ui::image(card.object(), "Thumbnail", Layout::at({0.5f, 1}, {208, 117}, {0, -70}),
                                       Color::rgb(255, 255, 255, 200), standIn);
  thumb.cornerRadius = 16;
  thumb.raycastTarget = false;
  eng::UiText& number = title(card.object(), "Number", Layout::at({0.5f, 0}, {200, 80}, {0, 60}), "", 54, kTextLight);
  eng::UiImage& lock = eng::ui::icon(card.object(), "Lock", Layout::centered({70, 70}, {0, 40}), UiIcon::Lock,
                                     Color::rgb(30, 36, 60, 220));
  // Filled by position, so this order must match the fields of CardPeek: card, thumbnail, number,
  // lock.
  return {&card.object(), &thumb, &number, &lock.object()};
}

Object& buildLevelSelection(eng::Engine& e, Object& canvas, GTMenusManager& manager, const Campus& c) {
  Modal m = modal(canvas, "LevelSelection", {1080, 640}, "Select Level");
  GTLevelSelection& selection = m.screen.addComponent<GTLevelSelection>();
  GTCarouselLook& look = m.screen.addComponent<GTCarouselLook>();
  look.selection = &selection;
  look.standIn = menus::makeVerticalGradient(Color::rgb(120, 190, 240), Color::rgb(110, 170, 100));
  look.thumbnails = makeThumbnails(e, c);
  // A sideways swipe anywhere over the card moves the carousel.
  m.card.addComponent<eng::UiSwipe>().onSwipe.add({&look, {}}, [l = eng::Ref<GTCarouselLook>(&look)](int d) {
    if (GTCarouselLook* p = l.get()) p->swipe(d);
  });

  look.previous = peekCard(m.card, "PreviousCard", -330, look.standIn);
  look.next = peekCard(m.card, "NextCard", 330, look.standIn);
  Object& levels = eng::ui::rect(m.card, "Levels", Layout::centered({360, 390}, {0, -8}));
  look.slider = levels.getComponent<eng::RectTransform>();
  selection._lvlsBtnsParent = &levels;
  const Color tints[] = {kBlue, kGreen, kOrange, Color::rgb(150, 90, 210), Color::rgb(30, 160, 170)};
  for (int i = 0; i < kLevelCount; ++i) {
    const std::string number = std::to_string(i + 1);
    const Color tint = tints[i % 5];
    UiButton& b = eng::ui::button(levels, "Level" + number, Layout::fill(), kCardFace);
    b.object().getComponent<eng::UiImage>()->cornerRadius = 30;
    b.object().setTag(std::to_string(i));
    // Every level starts locked; the refresh unlocks what has been earned.
    b.interactable = false;
    // The lock overlay (the first child) is drawn over the rest of the card.
    eng::UiImage& lock = eng::ui::image(b.object(), "Lock", Layout::fill(0, 8, 0, 0), Color::rgb(16, 20, 40, 228));
    lock.cornerRadius = 30;
    lock.object().addComponent<eng::UiOverlay>();
    eng::ui::icon(lock.object(), "LockIcon", Layout::centered({104, 104}, {0, 40}), UiIcon::Lock, kTextLight);
    eng::ui::text(lock.object(), "Text", Layout::centered({300, 44}, {0, -40}), "Locked", 30, kTextLight);
    eng::ui::text(lock.object(), "Hint", Layout::centered({300, 40}, {0, -76}), "Finish level " + std::to_string(i) + " first",
                  22, kTextSoft)
        .object()
        .setActive(i > 0);

    LevelCard card;
    eng::UiImage& thumb = eng::ui::image(b.object(), "Thumbnail", Layout::at({0.5f, 1}, {332, 187}, {0, -108}),
                                         Color::rgb(255, 255, 255), look.standIn);
    thumb.cornerRadius = 20;
    thumb.raycastTarget = false;
    card.thumbnail = &thumb;
    eng::UiImage& badge = eng::ui::image(b.object(), "Badge", Layout::at({0, 1}, {70, 70}, {40, -34}), tint);
    badge.cornerRadius = 35;
    badge.surface = eng::UiSurface::Raised;
    badge.raycastTarget = false;
    title(badge.object(), "Number", Layout::fill(0, 4, 0, 0), number, 34, Color::rgb(255, 255, 255));
    // A strip of the level's colour under the picture.
    eng::UiImage& glow = eng::ui::image(b.object(), "Glow", Layout::at({0.5f, 1}, {300, 6}, {0, -206}), tint);
    glow.cornerRadius = 3;
    glow.raycastTarget = false;
    eng::ui::text(b.object(), "Text", Layout::at({0.5f, 0}, {330, 40}, {0, 128}), "Level " + number, 26,
                  Color::rgb(110, 116, 140));
    const std::string name = c.data && i < int(c.data->levels.size()) ? c.data->levels[size_t(i)].label : "";
    eng::ui::text(b.object(), "Name", Layout::at({0.5f, 0}, {330, 44}, {0, 92}), name, 32, Color::rgb(30, 36, 64));
    for (int s = 0; s < 3; ++s) {
      eng::UiImage& star = eng::ui::icon(b.object(), "Star" + std::to_string(s + 1),
                                         Layout::at({0.5f, 0}, {38, 38}, {-110 + float(s) * 42, 46}), UiIcon::Star,
                                         Color::rgb(40, 48, 80, 90));
      card.stars.push_back(&star);
    }
    eng::UiText& best = eng::ui::text(b.object(), "Best", Layout::at({0.5f, 0}, {170, 40}, {80, 46}), "", 24,
                                      Color::rgb(70, 80, 110), eng::TextAlign::MiddleRight);
    card.best = &best;
    look.cards.push_back(card);
    b.object().setActive(false);
    bind(b, selection, [&b](GTLevelSelection& s) { s.LvlButtonClick(b); });
    selection.selectedGlowLevel.push_back(&glow.object());
  }
  // Page dots: each a tap target as wide as its share of the row and as tall as a finger,
  // around the small pip that shows the page.
  for (int i = 0; i < kLevelCount; ++i) {
    UiButton& dot = eng::ui::button(m.card, "Dot" + std::to_string(i + 1),
                                    Layout::centered({22, 44}, {(float(i) - (kLevelCount - 1) / 2.0f) * 22, -232}),
                                    Color::rgb(255, 255, 255, 0));
    dot.object().getComponent<eng::UiImage>()->surface = eng::UiSurface::Flat;
    eng::UiImage& pip = eng::ui::image(dot.object(), "Pip", Layout::centered({12, 12}), Color::rgb(255, 255, 255, 90));
    pip.cornerRadius = 6;
    pip.raycastTarget = false;
    look.dots.push_back(&pip);
    bind(dot, selection, [i](GTLevelSelection& s) { s.goToPage(i); });
  }
  UiButton& left = iconButton(m.card, "LeftArrow", Layout::centered({96, 96}, {-474, -8}), kBlue, UiIcon::ArrowLeft);
  UiButton& right = iconButton(m.card, "RightArrow", Layout::centered({96, 96}, {474, -8}), kBlue, UiIcon::ArrowRight);
  selection.leftClick = &left.object();
  selection.rightClick = &right.object();
  bind(left, selection, [](GTLevelSelection& s) { s.leftclickedbtn(); });
  bind(right, selection, [](GTLevelSelection& s) { s.rightclickedbtn(); });

  UiButton& back = menuButton(m.card, "LevelSelectionBack", Layout::centered({200, 64}, {0, -284}), kGrey, "Back", 30,
                              UiIcon::ArrowLeft);
  Object* screen = &m.screen;
  bind(back, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  return m.screen;
}

// The two answers take different ways: Yes goes to the GTMoreGames on this screen, while No goes
// through the manager, like the Back button of the other panels.
Object& buildMoreGames(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "MoreGames", {640, 330}, "More Games");
  GTMoreGames& more = m.screen.addComponent<GTMoreGames>();
  bodyText(m.card, "Message", Layout::centered({560, 60}, {0, 18}), "See more games from our studio in the store?");
  UiButton& yes = menuButton(m.card, "MoreGamesYes", Layout::centered({210, 72}, {-120, -96}), kGreen, "Yes");
  bind(yes, more, [](GTMoreGames& g) { g.moreAppsButtonAction(); });
  UiButton& no = menuButton(m.card, "MoreGamesNo", Layout::centered({210, 72}, {120, -96}), kGrey, "No");
  Object* screen = &m.screen;
  bind(no, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  return m.screen;
}

Object& buildPrivacyNotice(Object& canvas, GTMenusManager& manager) {
  Modal m = modal(canvas, "PrivacyNotice", {860, 410}, "Privacy");
  bodyText(m.card, "Message", Layout::centered({700, 120}, {0, 36}),
           "We use anonymous game events to improve the game and to show ads. Read our policy to learn more.", 27);
  Object* screen = &m.screen;
  UiButton& policy = menuButton(m.card, "PrivacyPolicyBtn", Layout::centered({240, 72}, {-256, -116}), kBlue,
                                "Read Policy", 28);
  // One tap does two things in this order: it calls the manager's analytics step, then opens the
  // policy. The notice itself is not closed here, so the player can still answer it afterwards.
  bind(policy, manager, [](GTMenusManager& mm) {
    mm.PrivacyAnalytics();
    mm.PrivacyPolicy();
  });
  UiButton& ok = menuButton(m.card, "PrivacyOk", Layout::centered({200, 72}, {0, -116}), kGreen, "OK");
  bind(ok, manager, [screen](GTMenusManager& mm) { mm.backToMainMenuFrom(*screen); });
  UiButton& no = menuButton(m.card, "PrivacyNo", Layout::centered({240, 72}, {256, -116}), kGrey, "No Thanks", 28);
  // The refusal is passed on before the panel closes. OK only closes the panel, so this handler is
  // the only place in the notice where the two answers differ.
  bind(no, manager, [screen](GTMenusManager& mm) {
    mm.PrivacyNoBtn();
    mm.backToMainMenuFrom(*screen);
  });
  return m.screen;
}

// ---- the ending after the last level

/// The cast of the curtain call, left to right, each with the line that names them.
struct Bow {
  const char* name;
  game::cast::Role role;
  bool feminine;
  std::optional<Color> shirt;
  const char* line;
};

Object& buildEnding(eng::Engine& e, Object& canvas, Object& mainMenu, const Campus& c) {
  Object& overlay = eng::ui::rect(canvas, "Ending", Layout::fill());
  // On the canvas, which stays active: the cover itself starts hidden.
  GTEnding& ending = canvas.addComponent<GTEnding>();
  ending.overlay = &overlay;
  ending.mainMenu = &mainMenu;
  UiButton& skip = eng::ui::button(overlay, "EndingSkip", Layout::fill(), Color::rgb(0, 0, 0, 0));
  skip.object().getComponent<eng::UiImage>()->surface = eng::UiSurface::Flat;
  bind(skip, ending, [](GTEnding& g) { g.skipToCard(); });
  const Color bar = Color::rgb(6, 6, 10);
  ending.barTop = eng::ui::image(overlay, "EndingBarTop", Layout::at({0.5f, 1}, {4000, 0}, {}, {0.5f, 1}), bar)
                      .object()
                      .getComponent<eng::RectTransform>();
  eng::UiImage& bottom = eng::ui::image(overlay, "EndingBarBottom", Layout::at({0.5f, 0}, {4000, 0}, {}, {0.5f, 0}), bar);
  bottom.raycastTarget = false;
  ending.barBottom = bottom.object().getComponent<eng::RectTransform>();
  ending.caption = &bodyText(overlay, "EndingCaption", Layout::at({0.5f, 0}, {1100, 92}, {}, {0.5f, 0}), "", 34);

  const Bow bows[] = {
      {"EndingPlayer", game::cast::Role::Player, false, std::nullopt, "Starring you, the new student"},
      {"EndingGateGuard", game::cast::Role::Guard, false, std::nullopt, "The gate guard"},
      {"EndingPrincipal", game::cast::Role::Principal, false, std::nullopt, "The principal"},
      {"EndingMissAndy", game::cast::Role::Teacher, true, Color::rgb(112, 64, 160), "Miss Andy, who teaches English"},
      {"EndingVisitor", game::cast::Role::Visitor, true, Color::rgb(240, 160, 48), "Our visitor"},
      {"EndingFriend", game::cast::Role::Student, false, Color::rgb(192, 48, 48), "Your friends from the sports ground"},
      {"EndingFriend2", game::cast::Role::Student, true, std::nullopt, "The whole school"},
      {"EndingChaser", game::cast::Role::Guard, false, std::nullopt, "And the guard who gave chase"},
  };
  for (const Bow& b : bows) ending.names.push_back(b.line);
  // Where a picture is drawn, the cast stands in a line on the plaza before the admission office,
  // facing the way in, and a camera of its own walks along them.
  if (!e.app().headless() && c.data) {
    Object& line = e.createObject("EndingCast");
    line.setPosition({0, 0, -46.5f});
    line.setRotation(eng::Quat::euler(0, 180, 0));
    const float gap = 1.25f, first = -gap * float(std::size(bows) - 1) / 2;
    for (size_t i = 0; i < std::size(bows); ++i) {
      Object& person = e.createObject(bows[i].name, &line);
      person.setLocalPosition({first + gap * float(i), 0, 0});
      game::cast::dress(person.addComponent<eng::Humanoid>(), bows[i].role, game::cast::seedOf(bows[i].name),
                        {bows[i].shirt, std::nullopt, bows[i].feminine});
    }
    line.setActive(false);
    ending.cast = &line;
    Object& cam = e.createObject("EndingCamera");
    eng::Camera& camera = cam.addComponent<eng::Camera>();
    camera.fieldOfView = 45;
    camera.depth = 2;  // over the menu's flight while it plays
    cam.setActive(false);
    ending.camera = &cam;
  }

  Object& cover = eng::ui::image(overlay, "ThanksCard", Layout::fill(), kDim).object();
  eng::UiImage& card = eng::ui::image(cover, "Card", Layout::centered({760, 420}), kPanel);
  card.cornerRadius = 34;
  card.surface = eng::UiSurface::Card;
  title(card.object(), "Title", Layout::at({0.5f, 1}, {700, 90}, {0, -72}), "Thanks for playing!", 62);
  bodyText(card.object(), "Message", Layout::centered({660, 110}, {0, 20}),
           "You finished all twenty missions. See you at school tomorrow!", 30);
  UiButton& go = menuButton(card.object(), "EndingContinue", Layout::centered({260, 76}, {0, -134}), kGreen, "Continue");
  bind(go, ending, [](GTEnding& g) { g.finish(); });
  cover.addComponent<eng::UiTransition>().pop = &card.object();
  cover.setActive(false);
  ending.card = &cover;
  overlay.setActive(false);
  return overlay;
}

// Returns the cover and hands back its badge through icon. Both start inactive and are switched
// separately: showing the cover alone leaves the badge hidden, and the badge cannot be seen while
// the cover is off.
Object& buildLoadingCover(Object& canvas, Object*& icon) {
  eng::UiImage& cover = eng::ui::image(canvas, "LoadingCover", Layout::fill(), Color{},
                                       menus::makeVerticalGradient(Color::rgb(56, 110, 190), Color::rgb(14, 24, 60)));
  title(cover.object(), "Title", Layout::at({0.5f, 1}, {1000, 120}, {0, -210}), "School Missions", 84);
  bodyText(cover.object(), "Tip", Layout::at({0.5f, 0}, {900, 40}, {0, 230}),
           "Tip: the gold arrow always points the way to your goal.", 26, kTextSoft);
  Object& badge = buildLoadingBadge(cover.object(), Layout::at({0.5f, 0}, {300, 76}, {0, 130}));
  badge.setActive(false);
  cover.object().setActive(false);
  icon = &badge;
  return cover.object();
}

}  // namespace

void buildMenusScene(eng::Engine& e) {
  // The first scene that holds the sound manager keeps it for the run; a later copy removes itself.
  buildSoundManager(e);
  const Campus c = readCampus(e);
  buildCampusFlight(e, c);

  GTMenusManager& manager = e.createObject("MenusManager").addComponent<GTMenusManager>();
  Object& canvas = eng::ui::canvas(e, "MenusCanvas");
  // Over the flying campus a light shade keeps the buttons readable; with no picture, a sky.
  const bool overCampus = !e.app().headless() && c.data;
  eng::UiImage& shade =
      eng::ui::image(canvas, "Background", Layout::fill(), Color{},
                     overCampus ? menus::makeVerticalGradient(Color::rgb(10, 20, 50, 40), Color::rgb(10, 16, 40, 150))
                                : menus::makeVerticalGradient(Color::rgb(76, 140, 222), Color::rgb(22, 40, 96)));
  shade.raycastTarget = true;

  Object& mainMenu = buildMainMenu(canvas, manager);
  UiButton& privacy = menuButton(mainMenu, "PrivacyBtn", Layout::centered({250, 72}, {-140, -212}), kGrey, "Privacy", 32,
                                 UiIcon::Info);
  buildNewGames(mainMenu, canvas);

  manager._mainmenuScreen = &mainMenu;
  manager._settingsScreen = &buildSettings(e, canvas, manager);
  manager._exitScreen = &buildExitConfirm(canvas, manager);
  manager._levelSelection = &buildLevelSelection(e, canvas, manager, c);
  manager._moreGamesPopupScreen = &buildMoreGames(canvas, manager);
  Object& notice = buildPrivacyNotice(canvas, manager);
  privacy.onClick.add({&privacy, {}}, [n = eng::Ref<Object>(&notice)] {
    menus::clickSound();
    if (Object* o = n.get()) o->setActive(true);
  });
  // Headless there is no campus to show: the sky behind the menu stays for the card.
  buildEnding(e, canvas, mainMenu, c);
  if (overCampus)
    if (GTEnding* ending = canvas.getComponent<GTEnding>()) ending->shade = &shade.object();
  Object* icon = nullptr;
  manager._LoadingImage = &buildLoadingCover(canvas, icon);
  manager.loadingIcon = icon;
  // Escape backs out of the panel on top; on the main menu it asks whether to quit.
  canvas.addComponent<CancelButton>().buttonNames = {"EndingContinue", "EndingSkip", "DownloadLater", "MoreGamesNo", "PrivacyOk", "ExitNo",
                                                     "SettingsPageBack", "SettingsBack", "LevelSelectionBack", "ExitBtn"};
}

}  // namespace game
