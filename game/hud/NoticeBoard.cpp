/*
 * Shows a short message on a card near the bottom of the screen and reports links that failed to
 * open. Each frame afterUpdate() collects the failures, logs and traces them and passes them to
 * show(), then ages and fades the card. There is one card: a new message replaces the text and
 * restarts the age, so of several failures in one frame only the last is seen.
 */
#include "game/hud/NoticeBoard.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"

namespace game::hud {

namespace {
// Over every other canvas, menus and dialogs included.
constexpr int kSortOrder = 40;
constexpr eng::Color kCard = eng::Color::rgb(24, 30, 50, 235);
constexpr eng::Color kAccent = eng::Color::rgb(236, 120, 52);
// Canvas units above the bottom edge: under the menus' lowest buttons, clear of the joystick.
constexpr float kRest = 36;
}  // namespace

// Can be called repeatedly: a second call finds the system and adds nothing.
void installNoticeBoard(eng::Engine& engine) {
  if (!engine.system<NoticeBoard>()) engine.addSystem(std::make_unique<NoticeBoard>(engine));
}

// Recognises a store page by its market scheme at the start or by the store's path anywhere in the
// address.
std::string couldNotOpenText(const std::string& url) {
  const bool store = url.starts_with("market://") || url.find("/store/apps/") != std::string::npos;
  return store ? "Could not open the store page" : "Could not open the page";
}

void NoticeBoard::build() {
  namespace ui = eng::ui;
  // Made in the scene that is up; a scene change takes it away and the next notice makes another.
  eng::Object& canvas = ui::canvas(engine_, "Notice", kSortOrder);
  eng::UiImage& card = ui::image(canvas, "NoticeCard", ui::Layout::at({0.5f, 0}, {620, 70}, {0, kRest}, {0.5f, 0}), kCard);
  card.cornerRadius = 35;
  card.raycastTarget = false;
  eng::UiImage& dot = ui::image(card.object(), "NoticeMark", ui::Layout::at({0, 0.5f}, {34, 34}, {20, 0}, {0, 0.5f}), kAccent);
  dot.cornerRadius = 17;
  dot.raycastTarget = false;
  ui::text(dot.object(), "NoticeMarkText", ui::Layout::fill(), "!", 26, eng::Color::rgb(255, 255, 255));
  // The left inset of 66 clears the mark, which ends at 20 + 34 = 54.
  text_ = &ui::text(card.object(), "NoticeText", ui::Layout::fill(66, 0, 24, 0), "", 30, eng::Color::rgb(240, 244, 250));
  canvas_ = canvas;
  card_ = card;
}

void NoticeBoard::show(const std::string& text) {
  // Empty before the first notice and again after a scene change has removed the canvas.
  if (!canvas_) build();
  if (eng::UiText* t = text_.get()) t->text = text;
  canvas_->setActive(true);
  age_ = 0;
}

// Gives an empty string when no card is up, even though the hidden text still holds the last
// message.
std::string NoticeBoard::shown() const {
  eng::Object* c = canvas_.get();
  return c && c->activeInHierarchy() && text_ ? text_->text : "";
}

void NoticeBoard::afterUpdate() {
  for (const eng::Application::UrlFailure& f : engine_.app().takeUrlFailures()) {
    engine_.log().error("Could not open " + f.url + ": " + f.reason);
    engine_.trace().emit("url", {{"failed", f.url}, {"error", f.reason}});
    show(couldNotOpenText(f.url));
  }
  // Fetched after the loop, since show() may just have built the canvas.
  eng::Object* c = canvas_.get();
  if (!c || !c->activeSelf()) return;
  age_ += engine_.time().unscaledDeltaTime;
  // The smaller ramp wins, giving a fade in, a hold and a fade out. With in at 0.5 the card is
  // half faded and sits at 36 - 8 = 28; it does not sink again on the way out.
  const float in = eng::clamp01(age_ / kFadeSeconds), out = eng::clamp01((kShowSeconds - age_) / kFadeSeconds);
  const float a = std::min(in, out);
  if (eng::UiImage* card = card_.get()) {
    card->color.a = kCard.a * a;
    // Rises into place as it appears.
    card->object().getComponent<eng::RectTransform>()->anchoredPosition.y = kRest - 16 * (1 - in);
  }
  if (eng::UiText* t = text_.get()) t->color.a = a;
  // Only hidden, so the next notice in this scene can reuse it.
  if (age_ >= kShowSeconds) c->setActive(false);
}

}  // namespace game::hud
