#pragma once
// What each of the game's screens must show in a 1280 x 720 screenshot, as facts a
// blank, half-drawn or mislaid frame breaks: colours where panels and buttons are laid
// out, label pixels inside buttons, sky above ground. Rectangles come from the scene
// builders' layouts (reference canvas 1280 x 720, converted to top-left pixels).
#include "tests/screens/Picture.h"

namespace screens {

constexpr int kShotWidth = 1280, kShotHeight = 720;

/// The title card and, 1.5 s in, the loading badge.
void expectSplash(const Picture& p);
/// Title, PLAY and the five smaller buttons with their labels.
void expectMainMenu(const Picture& p);
/// The level selection card on a fresh install: Level 1 shown, the left arrow hidden.
void expectLevelCarousel(const Picture& p);
/// The objective dialog with its typed text and OK button over the dimmed campus.
void expectObjectiveDialog(const Picture& p);
/// The campus in play with the in-play display: sky above, grass below, pause and info buttons.
void expectPlay(const Picture& p);

}  // namespace screens
