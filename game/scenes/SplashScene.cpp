// The splash scene: the service layer's objects (they persist from here on), a
// title card and the loading icon that GTSplash shows before the menus open.
#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "game/core/GameSounds.h"
#include "game/scenes/Scenes.h"
#include "game/ui/menus/GTSplash.h"
#include "game/ui/menus/MenuArt.h"

namespace game {

void buildSplashScene(eng::Engine& e) {
  using eng::Color;
  using eng::ui::Layout;
  buildSplashServices(e);
  startRenderingMusic();

  eng::Object& canvas = eng::ui::canvas(e, "SplashCanvas");
  eng::ui::image(canvas, "Background", Layout::fill(), Color{},
                 menus::makeVerticalGradient(Color::rgb(38, 84, 160), Color::rgb(14, 26, 58)));
  eng::UiImage& card = eng::ui::image(canvas, "TitleCard", Layout::centered({720, 260}, {0, 60}),
                                      Color::rgb(255, 255, 255, 36));
  card.cornerRadius = 36;
  eng::ui::text(card.object(), "Title", Layout::fill(0, 90, 0, 20), "School Missions", 84,
                Color::rgb(255, 214, 90));
  eng::ui::text(card.object(), "Subtitle", Layout::fill(0, 20, 0, 170), "A day at school, one mission at a time",
                28, Color::rgb(225, 232, 245));

  eng::UiImage& icon = eng::ui::image(canvas, "LoadingIcon", Layout::at({0.5f, 0}, {320, 64}, {0, 110}),
                                      Color::rgb(0, 0, 0, 90));
  icon.cornerRadius = 32;
  eng::ui::text(icon.object(), "Text", Layout::fill(), "Loading...", 30);
  icon.object().setActive(false);

  GTSplash& splash = e.createObject("Splash").addComponent<GTSplash>();
  splash.loadingIcon = &icon.object();
}

}  // namespace game
