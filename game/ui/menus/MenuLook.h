#pragma once
// How the menus move and show what the Parts' components decide: switches whose
// knob slides to the state their image shows, the level carousel's neighbours,
// page dots, card records and slide, its keys and swipes, and the slow flight
// over the campus behind the main menu. None of it changes the Parts' state
// except through their own operations (the carousel's arrows).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace eng {
class Object;
class RectTransform;
class UiImage;
class UiText;
class Camera;
}  // namespace eng
namespace eng::ui {
struct Layout;
}
class GTLevelSelection;
class LevelThumbnails;

/// A switch: its knob slides (springy, on real time) to the side its track's picture shows, and
/// its icon follows.
class GTSwitchLook : public eng::Component {
 public:
  eng::Ref<eng::UiImage> track;
  /// The track's picture when the switch is on.
  eng::TexturePtr onLook;
  eng::Ref<eng::RectTransform> knob;
  /// Knob centre offsets, canvas units, off and on.
  float offX = -26, onX = 26;
  eng::Ref<eng::UiImage> icon;
  eng::TexturePtr iconOn, iconOff;
  void update() override;
  bool on() const;

 private:
  float x_ = 0;
  bool placed_ = false;
};

/// One level's card, as the carousel dresses it.
struct LevelCard {
  eng::Ref<eng::UiImage> thumbnail;
  std::vector<eng::Ref<eng::UiImage>> stars;
  eng::Ref<eng::UiText> best;
};

/// A neighbour peeking beside the current card.
struct CardPeek {
  eng::Ref<eng::Object> root;
  eng::Ref<eng::UiImage> thumbnail;
  eng::Ref<eng::UiText> number;
  eng::Ref<eng::Object> lock;
};

class GTCarouselLook : public eng::Component {
 public:
  eng::Ref<GTLevelSelection> selection;
  /// Moved sideways while a new card slides in.
  eng::Ref<eng::RectTransform> slider;
  std::vector<LevelCard> cards;
  CardPeek previous, next;
  std::vector<eng::Ref<eng::UiImage>> dots;
  /// Where the level thumbnails come from; none leaves the stand-in pictures.
  std::shared_ptr<LevelThumbnails> thumbnails;
  /// The stand-in picture of a card without a thumbnail.
  eng::TexturePtr standIn;
  /// Seconds of real time a card takes to slide in.
  float slideSeconds = 0.22f;

  void onEnable() override;
  void update() override;
  /// The carousel's swipe: +1 moves to the next level, -1 to the previous.
  void swipe(int direction);

 private:
  void showPage(int page);
  void dressPeek(CardPeek& peek, int level);
  eng::TexturePtr pictureOf(int level);
  int shown_ = -1;
  float keyLast_ = 0;
  double slideStart_ = -1;
  float slideFrom_ = 0;
};

/// Tells whether the picture keeps up: frames are counted over windows of real time, and a
/// window is slow when its typical (median) frame is longer than 1/minFps. The median, not the
/// mean, so that one long hitch (a level loading, a window being dragged) among quick frames
/// does not count as a slow machine.
class FrameRateWatch {
 public:
  explicit FrameRateWatch(double windowSeconds = 2.0, double minFps = 30) : window_(windowSeconds), minFps_(minFps) {}
  /// One frame shown at real time `now`, seconds. True when it closes a slow window.
  bool frame(double now);
  /// Time since the last frame is not to be counted (the game was paused, a dialog was up):
  /// the next frame only starts the clock again. The frames already measured stay.
  void interrupt() { last_ = -1; }
  /// Frame rate of the last closed window (its median frame), 0 before one closes.
  double lastFps() const { return lastFps_; }

 private:
  double window_, minFps_;
  double last_ = -1, measured_ = 0, lastFps_ = 0;
  std::vector<float> frames_;
};

/// The main menu's camera: a slow circle over the campus, looking in at its middle, on real time.
class GTMenuFlight : public eng::Component {
 public:
  eng::Vec3 centre{0, 0, 0};
  float radius = 48, height = 24;
  /// Seconds for a whole turn (150: slow enough to read as a view, not a ride).
  float secondsPerTurn = 150;
  void update() override;
  void onDisable() override;

 private:
  FrameRateWatch watch_;
  int loweredFrom_ = -1;
};

/// Keeps the main menu's title clear of the corner pieces beside it (the new-games icon on the
/// left, the promotion icon on the right) whatever the screen's shape: on a screen narrower than
/// 16:9 the canvas is narrower too, and the title shrinks about its centre until it fits between.
class GTTitleFit : public eng::Component {
 public:
  /// The title block (title and tagline), laid out for the 1280-unit-wide canvas.
  eng::Ref<eng::RectTransform> title;
  /// Canvas units kept free at each side for the corner pieces and a margin.
  float sideReserve = 220;
  void update() override;
};

/// The loading badge of the loading covers ("LoadingIcon"): a spinner and "Loading...".
eng::Object& buildLoadingBadge(eng::Object& parent, const eng::ui::Layout& layout);
