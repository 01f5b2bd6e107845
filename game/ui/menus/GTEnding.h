#pragma once
// The ending: after the twentieth level, the menus open on a short curtain call
// before the main menu. Letterbox bars come in, the camera walks along the cast
// lined up in the yard (the player, the people met on the way, the guard who gave
// chase) with each one named in the lower bar, and a "thanks for playing" card
// follows; its button, or Escape, hands over to the main menu. A tap during the
// walk goes straight to the card. Everything runs on real time.
//
// The ending is owed when the menus start with the selected level one past the
// last, which only finishing the last level leaves behind (its dialog offers no
// "next", and its replay steps back).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class RectTransform;
class UiText;
}  // namespace eng

class GTEnding : public eng::Component {
 public:
  /// The full-screen cover the ending plays on (bars, caption, skip area); hidden when done.
  eng::Ref<eng::Object> overlay;
  eng::Ref<eng::RectTransform> barTop, barBottom;
  eng::Ref<eng::UiText> caption;
  /// The "thanks for playing" card, shown after the walk.
  eng::Ref<eng::Object> card;
  /// Hidden while the ending plays.
  eng::Ref<eng::Object> mainMenu;
  /// The menu's shade over the campus, put away during the walk so the cast is seen in the sun.
  eng::Ref<eng::Object> shade;
  /// The cast standing in the yard and the camera that walks along them (absent where
  /// nothing is drawn: the ending is then its bars, names and card alone).
  eng::Ref<eng::Object> cast;
  eng::Ref<eng::Object> camera;
  /// Who is named, left to right along the line.
  std::vector<std::string> names;
  /// Seconds of the walk along the cast, and of the bars sliding in.
  float walkSeconds = 8, barSeconds = 0.3f;
  /// Letterbox bar height, canvas units.
  float barHeight = 92;

  /// Whether the run has just finished the last level (the ending is owed).
  static bool owed();
  /// True from the first frame of the ending until the main menu takes over.
  bool playing() const { return playing_; }
  bool showingCard() const { return cardShown_; }
  /// Goes to the card at once (a tap during the walk).
  void skipToCard();
  /// Hands over to the main menu (the card's button).
  void finish();

  void start() override;
  void update() override;

 private:
  void showCard();
  bool playing_ = false, cardShown_ = false;
  double startedAt_ = 0;
  float lineFrom_ = 0, lineTo_ = 0;
};
