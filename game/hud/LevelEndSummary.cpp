/*
 * Lays out a finished level's result, records the finish when the dialog is enabled, and then
 * animates it. The builder makes the widgets once and leaves references to them in the component.
 * onEnable resets the animation state, stores the finish and fills in the texts; update then times
 * the stars from shownFor_, the real time since that enable. finish_ links the two: while it is
 * empty the stars stay hidden and none pops. A popping star calls burst, which adds to pieces_,
 * and the same update moves, fades and destroys those pieces.
 */
#include "game/hud/LevelEndSummary.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "game/hud/HudArt.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/StarTimes.h"

namespace game::hud {

namespace {

namespace ui = eng::ui;
using eng::Color;
using eng::Vec2;

constexpr Color kText = Color::rgb(236, 240, 248);
constexpr Color kMuted = Color::rgb(160, 172, 196);
constexpr float kStarSize = 104, kMiddleStarSize = 124;
// A pop: grows past its size and settles, seconds.
constexpr float kPopSeconds = 0.25f;
constexpr int kPiecesPerStar = 14;
// Confetti fall, canvas units per second squared.
constexpr float kGravity = -900;
const Color kConfetti[] = {Color::rgb(255, 196, 0), Color::rgb(67, 176, 92), Color::rgb(40, 132, 230),
                           Color::rgb(236, 120, 52), Color::rgb(240, 90, 160), Color::rgb(250, 250, 250)};

// Runs from 0 at the start to exactly 1 at kPopSeconds, so it meets both early returns without a
// jump; halfway it is 1 + 0.25 - 0.125 = 1.125.
float popScale(float t) {
  if (t <= 0) return 0;
  if (t >= kPopSeconds) return 1;
  const float x = t / kPopSeconds;
  // Overshoots to about 1.25 and comes back: springy, as the interface's buttons are.
  return 1 + 0.25f * std::sin(x * eng::kPi) - (1 - x) * (1 - x) * (1 - x);
}

// A small deterministic scatter, so the same finish looks the same in every run.
float scatter(int i, int salt) {
  // Unsigned, so the products wrap instead of overflowing. The result lies in 0..1, both ends
  // included; another salt gives the same piece an independent-looking value.
  const unsigned h = unsigned(i) * 2654435761u ^ unsigned(salt) * 40503u;
  return float((h >> 8) % 1000) / 999.f;
}

}  // namespace

std::string resultTime(float seconds) {
  // Written as a negation so that NaN becomes 0 too, not only negative times.
  if (!(seconds > 0)) seconds = 0;
  // Through whole milliseconds, as the record keeps a time: a finish and the best it set then read
  // the same (rounding the float's tenths put 121.85 at 2:01.9 and its stored 121.849998 at 2:01.8).
  const long long ms = std::llround(double(seconds) * 1000.0);
  // Rounded to tenths before splitting into minutes and seconds, so the carry works: 59.96 s is
  // 59960 ms, then 600 tenths, and reads 1:00.0.
  const int tenths = int((ms + 50) / 100);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return buf;
}

LevelEndSummary& buildLevelEndSummary(eng::Object& dialog, eng::Object& panel) {
  auto& s = dialog.addComponent<LevelEndSummary>();
  for (int i = 0; i < 3; ++i) {
    const float size = i == 1 ? kMiddleStarSize : kStarSize;
    // The middle star stands a little higher, as on a podium.
    eng::UiImage& star = ui::image(panel, "Star" + std::to_string(i + 1),
                                   ui::Layout::at({0.5f, 1}, {size, size}, {float(i - 1) * 128, i == 1 ? -84.f : -100.f},
                                                  {0.5f, 1}),
                                   Color::rgb(255, 255, 255));
    star.raycastTarget = false;
    s.stars[size_t(i)] = star;
  }
  s.timeText = &ui::text(panel, "ResultTime", ui::Layout::at({0.5f, 1}, {300, 44}, {-150, -226}, {0.5f, 1}), "", 32,
                         kText);
  s.bestText = &ui::text(panel, "ResultBest", ui::Layout::at({0.5f, 1}, {300, 44}, {150, -226}, {0.5f, 1}), "", 32,
                         kMuted);
  eng::UiImage& badge =
      ui::image(panel, "NewBest", ui::Layout::at({0.5f, 1}, {210, 44}, {0, -278}, {0.5f, 1}), Color::rgb(236, 120, 52));
  badge.cornerRadius = 22;
  badge.raycastTarget = false;
  ui::text(badge.object(), "NewBestText", ui::Layout::fill(), "NEW BEST!", 28, Color::rgb(255, 255, 255));
  // Hidden until onEnable finds that an earlier best was beaten.
  badge.object().setActive(false);
  s.newBest = badge.object();
  s.confetti = ui::rect(panel, "Confetti", ui::Layout::fill());
  return s;
}

void LevelEndSummary::onEnable() {
  shownFor_ = 0;
  popped_ = 0;
  finish_.reset();
  if (!earned_) earned_ = makeStarTexture(true);
  if (!slot_) slot_ = makeStarTexture(false);
  for (auto& st : stars)
    if (eng::UiImage* img = st.get()) {
      img->sprite = slot_;
      img->object().getComponent<eng::RectTransform>()->scale = {1, 1};
    }

  MissionTracker* t = engine().findObjectOfType<MissionTracker>();
  if (t && t->finished() && t->levelIndex() >= 0) {
    const float seconds = float(t->elapsedSeconds());
    // Every enable of the dialog with a finished level records again, so enabling it is not free
    // of side effects.
    finish_ = recordLevelFinish(engine().prefs(), t->levelIndex(), seconds, starTimesFor(t->levelIndex()));
    engine().log().info("Level " + std::to_string(t->levelIndex() + 1) + " finished in " + resultTime(seconds) +
                        ", " + std::to_string(finish_->starsThisRun) + (finish_->starsThisRun == 1 ? " star" : " stars") + (finish_->newBest ? ", best" : ""));
  }
  // t is only dereferenced when finish_ is set, which implies that a tracker was found.
  if (eng::UiText* tt = timeText.get()) tt->text = finish_ ? "TIME  " + resultTime(float(t->elapsedSeconds())) : "";
  if (eng::UiText* bt = bestText.get())
    bt->text = finish_ && finish_->record.bestSeconds ? "BEST  " + resultTime(*finish_->record.bestSeconds) : "";
  // A first finish has no earlier time to beat, so it shows no badge even when it counts as the
  // new best.
  if (eng::Object* nb = newBest.get()) nb->setActive(finish_ && finish_->newBest && finish_->previousBest);
  // Stars stay as slots until they pop in.
  for (auto& st : stars)
    if (eng::UiImage* img = st.get()) img->object().setActive(finish_.has_value());
}

void LevelEndSummary::update() {
  const float dt = engine().time().unscaledDeltaTime;
  shownFor_ += dt;
  if (finish_) {
    for (int i = 0; i < 3; ++i) {
      eng::UiImage* img = stars[size_t(i)].get();
      if (!img) continue;
      // Time since this star's turn, negative before it: the turns come at 0.35, 0.65 and 0.95 s.
      const float t = shownFor_ - (kFirstStar + kStarStep * float(i));
      const bool earned = i < finish_->starsThisRun;
      auto* rect = img->object().getComponent<eng::RectTransform>();
      if (earned) {
        // popped_ counts the stars already popped, so each bursts once, and a long frame that
        // passes several turns still pops them in order.
        if (t >= 0 && popped_ <= i) {
          // Set before the burst, which uses it as the salt that makes each star's confetti
          // differ.
          popped_ = i + 1;
          img->sprite = earned_;
          const eng::CanvasRect r = rect->canvasRect();
          burst(r.center());
        }
        const float k = t >= 0 ? popScale(t) : 1;
        rect->scale = {k, k};
      }
    }
    if (eng::Object* nb = newBest.get(); nb && nb->activeSelf()) {
      // A slow throb after the stars are in, to catch the eye.
      const float k = 1 + 0.06f * std::sin(std::max(0.f, shownFor_ - 1.2f) * 6);
      nb->getComponent<eng::RectTransform>()->scale = {k, k};
    }
  }
  // Outside the finish_ check, so pieces in flight keep falling whatever this showing recorded.
  // erase returns the next element, hence no increment on those branches.
  for (auto it = pieces_.begin(); it != pieces_.end();) {
    eng::RectTransform* r = it->rect.get();
    if (!r) {
      it = pieces_.erase(it);
      continue;
    }
    it->age += dt;
    it->velocity.y += kGravity * dt;
    r->anchoredPosition = r->anchoredPosition + it->velocity * dt;
    // Share of life left. Doubled for the alpha, it keeps a piece opaque for the first half and
    // then fades it: with a quarter left, alpha is 0.5.
    const float left = 1 - it->age / it->life;
    if (eng::UiImage* img = it->image.get()) img->color.a = eng::clamp01(left * 2);
    if (left <= 0) {
      engine().destroy(r->object());
      it = pieces_.erase(it);
    } else {
      ++it;
    }
  }
}

void LevelEndSummary::burst(Vec2 at) {
  eng::Object* parent = confetti.get();
  if (!parent) return;
  const eng::CanvasRect box = parent->getComponent<eng::RectTransform>()->canvasRect();
  // From canvas coordinates to an offset from the confetti area's lower-left corner, where the
  // pieces are anchored.
  const Vec2 local = at - Vec2{box.xMin, box.yMin};
  const int salt = popped_;
  for (int i = 0; i < kPiecesPerStar; ++i) {
    // Between 18 and 162 degrees, so every piece starts upwards. At the top speed of 580, straight
    // up, it would climb about 187 units in 0.64 s before falling.
    const float a = eng::kPi * (0.1f + 0.8f * scatter(i, salt));  // upwards, fanning out
    const float speed = 260 + 320 * scatter(i, salt + 7);
    const float w = 8 + 10 * scatter(i, salt + 3), h = 6 + 14 * scatter(i, salt + 5);
    eng::UiImage& img = ui::image(*parent, "Piece", ui::Layout::at({0, 0}, {w, h}, local),
                                  kConfetti[size_t(i) % std::size(kConfetti)]);
    img.raycastTarget = false;
    img.cornerRadius = scatter(i, salt + 11) > 0.5f ? std::min(w, h) / 2 : 2;
    // Lives of 1.1 to 1.7 s outlast the 0.6 s between the first and third pops, so the bursts
    // overlap.
    pieces_.push_back({img.object().getComponent<eng::RectTransform>(), img,
                       Vec2{std::cos(a) * speed, std::sin(a) * speed}, 0, 1.1f + 0.6f * scatter(i, salt + 13)});
  }
}

}  // namespace game::hud
