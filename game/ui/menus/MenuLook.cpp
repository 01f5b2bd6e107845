/*
 * Drives the moving parts of the menus from state that other components hold, compared afresh on
 * each update. The switch look derives its side from the picture on its track, and the carousel
 * look follows the selection's click index, redressing the page and starting a slide when that
 * index differs from the one last shown. The title is rescaled to the canvas width, while the
 * camera flight feeds a frame timer whose slow verdict lowers the engine's quality until the
 * component is disabled. Motion runs on unscaled or real time, so the time scale does not affect
 * it.
 */
#include "game/ui/menus/MenuLook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Visual.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Motion.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/core/LevelRecords.h"
#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/GTSettings.h"
#include "game/ui/menus/LevelThumbnails.h"

namespace {

// Critically damped follow: closes most of the gap in about `seconds`, never overshooting.
float approach(float from, float to, float dt, float seconds) { return to + (from - to) * std::exp(-dt * 4.6f / seconds); }

// Rounds to whole seconds before splitting, so 59.6 gives "1:00" and never "0:60"; 125.4 gives
// "2:05".
std::string clockTime(float seconds) {
  int s = int(std::lround(seconds));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- switches

bool GTSwitchLook::on() const {
  // The state is read by comparing pictures, not from a flag, so onLook must be the very texture
  // the track is given. Without a track or an onLook the switch counts as off.
  const eng::UiImage* t = track.get();
  return t && onLook && t->shownSprite() == onLook;
}

void GTSwitchLook::update() {
  const bool isOn = on();
  const float target = isOn ? onX : offX;
  const float dt = engine().time().unscaledDeltaTime;
  // The first update puts the knob straight on its side, since sliding from the initial 0 would
  // show a movement nobody caused. After that about 1% of the gap is left after 0.18 seconds,
  // whatever the frame rate.
  x_ = placed_ ? approach(x_, target, dt, 0.18f) : target;
  placed_ = true;
  if (eng::RectTransform* k = knob.get()) k->anchoredPosition.x = x_;
  if (eng::UiImage* i = icon.get()) i->sprite = isOn ? iconOn : iconOff;
}

// ---------------------------------------------------------------- the level carousel

void GTCarouselLook::onEnable() {
  // Records may have changed since the last visit (a level was just finished).
  const eng::Prefs& prefs = engine().prefs();
  // A card's position in the list is its 0-based level number, so the cards must be in level
  // order.
  for (size_t i = 0; i < cards.size(); ++i) {
    LevelRecord r = levelRecord(prefs, int(i));
    for (size_t s = 0; s < cards[i].stars.size(); ++s)
      if (eng::UiImage* star = cards[i].stars[s].get())
        star->color = int(s) < r.stars ? eng::Color::rgb(255, 200, 40) : eng::Color::rgb(40, 48, 80, 90);
    if (eng::UiText* t = cards[i].best.get()) t->text = r.bestSeconds ? "Best " + clockTime(*r.bestSeconds) : "";
  }
  // Makes the next update treat the page as new: it is dressed again, but without a slide, because
  // a slide needs a page shown before it.
  shown_ = -1;
}

eng::TexturePtr GTCarouselLook::pictureOf(int level) {
  if (LevelThumbnails* t = thumbnails.get())
    if (eng::TexturePtr p = t->get(level)) return p;
  return standIn;
}

void GTCarouselLook::dressPeek(CardPeek& peek, int level) {
  eng::Object* root = peek.root.get();
  if (!root) return;
  // On the first page the previous level is -1, and on the last page the next one equals the card
  // count; both hide the peek.
  const bool exists = level >= 0 && level < int(cards.size());
  root->setActive(exists);
  if (!exists) return;
  if (eng::UiImage* img = peek.thumbnail.get()) img->sprite = pictureOf(level);
  if (eng::UiText* t = peek.number.get()) t->text = std::to_string(level + 1);
  // Read as the level buttons read it, so a neighbour never shows locked a level that plays.
  if (eng::Object* lock = peek.lock.get()) lock->setActive(level > GTConstants::MaxUnlockedLvl());
}

void GTCarouselLook::showPage(int page) {
  // Only the current card gets its picture here and the two peeks get theirs below, so thumbnails
  // are asked for as pages are reached instead of all at once.
  if (page >= 0 && page < int(cards.size()))
    if (eng::UiImage* img = cards[size_t(page)].thumbnail.get()) img->sprite = pictureOf(page);
  dressPeek(previous, page - 1);
  dressPeek(next, page + 1);
  for (size_t i = 0; i < dots.size(); ++i)
    if (eng::UiImage* d = dots[i].get()) {
      const bool here = int(i) == page;
      d->color = here ? eng::Color::rgb(255, 214, 90) : eng::Color::rgb(255, 255, 255, 90);
      if (eng::RectTransform* rt = d->object().getComponent<eng::RectTransform>()) rt->scale = here ? eng::Vec2{1.4f, 1.4f} : eng::Vec2{1, 1};
    }
}

// Goes through the selection's own arrow handlers, so a swipe obeys the same rules as a click;
// update() then notices the new index. A direction of 0 counts as a step left.
void GTCarouselLook::swipe(int direction) {
  GTLevelSelection* s = selection.get();
  if (!s) return;
  direction > 0 ? s->rightclickedbtn() : s->leftclickedbtn();
}

void GTCarouselLook::update() {
  GTLevelSelection* s = selection.get();
  if (!s) return;
  // Left and right keys step the carousel as its arrows do, once per press.
  const float key = engine().input().getAxis("Horizontal");
  // A step needs the axis to cross the threshold since the last update: 0 to 1 steps once, and
  // holding it at 1 does nothing more until it has dropped back to 0.5 or less.
  if (key > 0.5f && keyLast_ <= 0.5f) s->rightclickedbtn();
  if (key < -0.5f && keyLast_ >= -0.5f) s->leftclickedbtn();
  keyLast_ = key;

  const double now = engine().time().realtimeSinceStartup;
  // Watching the index catches a change from any source, be it arrow, key or swipe.
  if (s->click != shown_) {
    if (shown_ >= 0) {
      // The new card comes in from the side it lies on.
      slideFrom_ = s->click > shown_ ? 150.0f : -150.0f;
      slideStart_ = now;
    }
    shown_ = s->click;
    showPage(shown_);
  }
  if (eng::RectTransform* rt = slider.get()) {
    // A negative start means no slide has begun, which puts the slider at rest. Halfway through, t
    // is 0.5 and eased is 0.875, so a card coming from 150 is already at 18.75.
    float t = slideStart_ < 0 ? 1.0f : std::clamp(float(now - slideStart_) / slideSeconds, 0.0f, 1.0f);
    float eased = 1 - (1 - t) * (1 - t) * (1 - t);
    rt->anchoredPosition.x = slideFrom_ * (1 - eased);
  }
}

// ---------------------------------------------------------------- the title

void GTTitleFit::update() {
  eng::RectTransform* rt = title.get();
  if (!rt) return;
  const eng::Object* root = &object();
  while (root->parent()) root = root->parent();
  const eng::Canvas* canvas = root->getComponent<eng::Canvas>();
  if (!canvas || rt->sizeDelta.x <= 0) return;
  // On a 1280-wide canvas with 220 reserved at each side the room is 840: a title 1000 wide is
  // scaled to 0.84, and one 700 wide stays at 1. The scale stops at 0.5, even if the title still
  // does not fit.
  const float room = canvas->rect().width - 2 * sideReserve;
  const float k = std::clamp(room / rt->sizeDelta.x, 0.5f, 1.0f);
  rt->scale = {k, k};
}

// ---------------------------------------------------------------- the flight over the campus

bool FrameRateWatch::frame(double now) {
  // The first frame after the start or an interrupt has no predecessor, so it only sets the clock;
  // a time that has not advanced adds no sample either.
  if (last_ >= 0 && now > last_) {
    frames_.push_back(float(now - last_));
    measured_ += now - last_;
  }
  last_ = now;
  if (measured_ < window_ || frames_.empty()) return false;
  auto middle = frames_.begin() + frames_.size() / 2;
  // Only the middle element has to land in its place, so a full sort is not needed. The shuffled
  // order does no harm because the list is cleared below.
  std::nth_element(frames_.begin(), middle, frames_.end());
  const double typical = *middle;
  lastFps_ = typical > 0 ? 1.0 / typical : 0;
  frames_.clear();
  measured_ = 0;
  // A typical frame of 0.04 seconds at a minimum of 30 gives 1.2, which is slow; 0.02 gives 0.6,
  // which is not.
  return typical * minFps_ > 1.0;
}

void GTMenuFlight::update() {
  const double now = engine().time().realtimeSinceStartup;
  // The remainder is taken in double before narrowing to float, so the angle stays smooth however
  // long the clock has run.
  const float a = float(std::fmod(now / secondsPerTurn, 1.0)) * 6.2831853f;
  // The doubled angle makes the camera rise and sink twice per turn, by 2.5 around its height:
  // 21.5 to 26.5 at the default 24.
  eng::Vec3 at{centre.x + std::cos(a) * radius, height + 2.5f * std::sin(a * 2), centre.z + std::sin(a) * radius};
  object().setPosition(at);
  eng::Vec3 look{centre.x - at.x, centre.y - at.y, centre.z - at.z};
  object().setRotation(eng::Quat::lookRotation(look));

  // A machine that cannot keep 30 frames a second behind the menu gets the light picture
  // while the menu is up; the player's choice comes back when it closes.
  eng::Application& app = engine().app();
  // The watch is asked first so that it sees every frame, even when the later conditions rule out
  // lowering. A non-negative loweredFrom_ means the quality was already lowered during this visit.
  if (watch_.frame(now) && loweredFrom_ < 0 && app.qualityLevel() > 0) {
    loweredFrom_ = app.qualityLevel();
    app.setQualityLevel(0);
  }
}

void GTMenuFlight::onDisable() {
  // Unless the player chose Low meanwhile: then that is what stays.
  const bool choseLow = engine().prefs().getInt("QualityLevel", 0) == GTSettings::kLowStoredQuality;
  // Restores only while the quality is still the 0 set here; any other value was set by something
  // else in the meantime and is kept.
  if (loweredFrom_ >= 0 && engine().app().qualityLevel() == 0 && !choseLow) engine().app().setQualityLevel(loweredFrom_);
  loweredFrom_ = -1;
}

eng::Object& buildLoadingBadge(eng::Object& parent, const eng::ui::Layout& layout) {
  using eng::ui::Layout;
  eng::UiImage& badge = eng::ui::image(parent, "LoadingIcon", layout, eng::Color::rgb(0, 0, 0, 110));
  // Half the height as corner radius rounds the ends into a pill.
  badge.cornerRadius = layout.size.y / 2;
  eng::UiSpinner& spin =
      eng::ui::rect(badge.object(), "Spinner", Layout::at({0, 0.5f}, {46, 46}, {44, 0})).addComponent<eng::UiSpinner>();
  spin.color = eng::Color::rgb(255, 214, 90);
  eng::ui::text(badge.object(), "Text", Layout::fill(70, 0, 10, 0), "Loading...", 30);
  return badge.object();
}
