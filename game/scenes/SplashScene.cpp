// The splash scene: the service layer's objects (they persist from here on), the
// game's logo card and the loading badge that GTSplash shows before the menus open.
// The music starts rendering here, so it is ready when the menus play it.
#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "game/core/GameSounds.h"
#include "game/scenes/Scenes.h"
#include "game/ui/menus/GTSplash.h"
#include "game/ui/menus/MenuArt.h"
#include "game/ui/menus/MenuLook.h"

namespace game {

void buildSplashScene(eng::Engine& e) {
  using eng::Color;
  using eng::ui::Layout;
  buildSplashServices(e);
  startRenderingMusic();

  eng::Object& canvas = eng::ui::canvas(e, "SplashCanvas");
  eng::ui::image(canvas, "Background", Layout::fill(), Color{},
                 menus::makeVerticalGradient(Color::rgb(70, 140, 220), Color::rgb(16, 30, 70)));
  eng::UiImage& card = eng::ui::image(canvas, "TitleCard", Layout::centered({760, 280}, {0, 60}),
                                      Color::rgb(20, 30, 66, 200));
  card.cornerRadius = 40;
  card.surface = eng::UiSurface::Card;
  eng::UiText& title = eng::ui::text(card.object(), "Title", Layout::fill(0, 100, 0, 20), "School Missions", 84,
                                     Color::rgb(255, 214, 90));
  title.font = eng::UiFont::Display;
  title.outlineWidth = 5;
  title.outlineColor = Color::rgb(22, 30, 64);
  title.shadowColor = Color::rgb(0, 0, 0, 110);
  title.shadowOffset = {0, 5};
  eng::ui::text(card.object(), "Subtitle", Layout::fill(0, 30, 0, 180), "A day at school, one mission at a time", 28,
                Color::rgb(225, 232, 245));

  eng::Object& icon = buildLoadingBadge(canvas, Layout::at({0.5f, 0}, {300, 70}, {0, 110}));
  icon.setActive(false);

  GTSplash& splash = e.createObject("Splash").addComponent<GTSplash>();
  splash.loadingIcon = &icon;
}

}  // namespace game
