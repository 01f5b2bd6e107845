#include "game/services/crosspromo/CrossPromoServices.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "game/services/crosspromo/CrossPromoBanner.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "game/services/crosspromo/CrossPromoInterstitial.h"
#include "game/services/crosspromo/CrossPromotionServerController.h"

namespace ui = eng::ui;
using eng::Color;
using eng::Object;
using eng::Vec2;
using ui::Layout;

namespace {

// Above the game's screens (menus 0, gameplay 10), below the alert popup (1000), which must
// stay reachable while a promotion is up.
constexpr int kIconSortOrder = 100;
constexpr int kBannerSortOrder = 110;
constexpr int kInterstitialSortOrder = 200;

const Color kBadgeRed = Color::rgb(220, 40, 40);
const Color kCloseGrey = Color::rgb(40, 40, 48, 230);
const Color kInstallGreen = Color::rgb(40, 170, 80);
const Color kBackdrop = Color::rgb(0, 0, 0, 235);

CrossPromoModel placement(ScreeName screen, StatusOfCrossButtonShow close, AnchorPresets preset, Vec2 position,
                          float side) {
  return {screen, close, preset, {position.x, position.y, 0}, {side, side}};
}

void buildIconCanvas(eng::Engine& e) {
  Object& canvas = ui::canvas(e, "CrossPromoCanvas", kIconSortOrder);
  // The controller sits on the canvas, not the panel: deactivating the panel must not stop the rotation.
  auto& c = canvas.addComponent<CrossPromoClientController>();
  // Placements by screen on the 1280 x 720 canvas, clear of each screen's own controls: the main
  // menu's top-right corner, the loading cover's and level selection's bottom-right, and the
  // gameplay dialogs' bottom-right too (the clock and distance pills sit top-left, pause and info
  // top-right, the joystick bottom-left, and the dialogs' buttons stop well above the bottom).
  using S = StatusOfCrossButtonShow;
  c._crossPromoModel = {
      placement(ScreeName::MainMenu, S::YES, AnchorPresets::TopRight, {-20, -20}, 150),
      placement(ScreeName::Loading, S::NO, AnchorPresets::BottomRight, {-20, 20}, 130),
      placement(ScreeName::GamePlay, S::YES, AnchorPresets::BottomRight, {-20, 20}, 120),
      placement(ScreeName::ItemSelection, S::NO, AnchorPresets::TopRight, {-20, -20}, 130),
  };
  Object& panel = ui::rect(canvas, "CrossPromoPanel", Layout::at({1, 1}, {150, 150}, {-20, -20}, {1, 1}));
  eng::UiButton& icon = ui::button(panel, "CrossPromoIcon", Layout::fill(), Color::rgb(255, 255, 255));
  icon.object().getComponent<eng::UiImage>()->cornerRadius = 18;
  eng::UiImage& badge = ui::image(panel, "CrossPromoBadge", Layout::at({0, 1}, {56, 28}, {-6, 6}, {0, 1}), kBadgeRed);
  badge.cornerRadius = 8;
  badge.raycastTarget = false;  // taps on the badge go to the button under it
  ui::text(badge.object(), "Text", Layout::fill(), "NEW", 18);
  // A child of the panel so it follows each placement; it stays hidden with the panel.
  eng::UiButton& close =
      ui::button(panel, "CrossPromoClose", Layout::at({1, 1}, {40, 40}, {12, 12}, {1, 1}), kCloseGrey, "X", 22);
  close.onClick.add(&c, &CrossPromoClientController::HideBtnClick);

  c._CrossPromoPannel = &panel;
  c._crossPromoBtn = &icon;
  c._Bagde = &badge;
  c._hideButton = &close.object();
}

void buildInterstitial(eng::Engine& e) {
  Object& canvas = ui::canvas(e, "CrossPromoInterstitialCanvas", kInterstitialSortOrder);
  auto& inter = canvas.addComponent<CrossPromoInterstitial>();
  // The backdrop takes every tap, so nothing behind the interstitial can be pressed.
  eng::UiImage& backdrop = ui::image(canvas, "CrossPromoInterstitialPanel", Layout::fill(), kBackdrop);
  eng::UiImage& picture = ui::image(backdrop.object(), "CrossPromoInterstitialImage",
                                    Layout::centered({1024, 576}, {0, 40}), Color::rgb(255, 255, 255));
  eng::UiButton& install = ui::button(backdrop.object(), "CrossPromoInstall",
                                      Layout::at({0.5f, 0}, {320, 84}, {0, 24}, {0.5f, 0}), kInstallGreen, "INSTALL", 34);
  eng::UiButton& close = ui::button(backdrop.object(), "CrossPromoInterstitialClose",
                                    Layout::at({1, 1}, {64, 64}, {-20, -20}, {1, 1}), kCloseGrey, "X", 30);
  close.onClick.add(&inter, &CrossPromoInterstitial::hideInterstitial);
  backdrop.object().setActive(false);

  inter._interstitialPanel = &backdrop.object();
  inter._installButton = &install;
  inter._adImage = &picture;
}

void buildBanner(eng::Engine& e) {
  Object& canvas = ui::canvas(e, "CrossPromoBannerCanvas", kBannerSortOrder);
  auto& banner = canvas.addComponent<CrossPromoBanner>();
  Object& panel = ui::rect(canvas, "CrossPromoBannerPanel", Layout::at({0.5f, 0}, {640, 100}, {0, 0}, {0.5f, 0}));
  eng::UiButton& button = ui::button(panel, "CrossPromoBanner", Layout::fill(), Color::rgb(255, 255, 255));
  banner._CrossPromoPannel = &panel;
  banner._crossPromoBtn = &button;
}

}  // namespace

void buildCrossPromoServices(eng::Engine& engine) {
  // Displays first: they subscribe in their first run, long before any answer can arrive.
  buildIconCanvas(engine);
  buildInterstitial(engine);
  buildBanner(engine);
  engine.createObject("CrossPromotionServerController").addComponent<CrossPromotionServerController>();
}

void buildCrossPromoIcon(eng::Engine& engine) { buildIconCanvas(engine); }
