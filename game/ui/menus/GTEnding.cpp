/*
 * Runs the ending as three stages, walk, card and done, kept in two flags. start() either puts the
 * props away or records the start time, and update() derives bars, camera and caption afresh from
 * the real time elapsed since then. The card comes up when the walk has run out or on
 * skipToCard(), and finish() gives the screen back to the main menu.
 */
#include "game/ui/menus/GTEnding.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTGameEconomy.h"
#include "game/core/GTSessionManager.h"
#include "game/ui/menus/MenuServices.h"

namespace {
void setActive(const eng::Ref<eng::Object>& o, bool on) {
  if (eng::Object* p = o.get(); p && p->activeSelf() != on) p->setActive(on);
}
float smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

// Level indices are 0-based: with 20 objectives, index 19 is still a level and 20 means the ending
// is owed.
bool GTEnding::owed() { return GTSessionManager::_selectedLvl >= int(GTGameEconomy::ObjectiveTextsArr.size()); }

void GTEnding::start() {
  if (!owed()) {
    setActive(overlay, false);
    setActive(cast, false);
    setActive(camera, false);
    return;
  }
  playing_ = true;
  cardShown_ = false;
  startedAt_ = engine().time().realtimeSinceStartup;
  setActive(overlay, true);
  setActive(card, false);
  setActive(mainMenu, false);
  setActive(shade, false);
  setActive(cast, true);
  setActive(camera, true);
  // The line runs along the cast root's x, one person a metre and a bit apart.
  if (eng::Object* c = cast.get(); c && c->childCount() > 0) {
    lineFrom_ = c->childAt(0)->localPosition().x;
    lineTo_ = c->childAt(c->childCount() - 1)->localPosition().x;
  }
  // The promotion icon waits for the main menu.
  menus::hideIcons();
  engine().log().info("Ending: the curtain call after the last level");
}

void GTEnding::update() {
  if (!playing_) return;
  const float t = float(engine().time().realtimeSinceStartup - startedAt_);
  // Bars in over barSeconds at the start, and away again for the card.
  const float in = std::clamp(t / barSeconds, 0.0f, 1.0f);
  // Eases out: halfway through barSeconds k is 0.75, so a 92-unit bar stands at 69.
  const float k = cardShown_ ? 0.0f : 1 - (1 - in) * (1 - in);
  for (const auto& ref : {barTop, barBottom})
    if (eng::RectTransform* bar = ref.get()) bar->sizeDelta.y = barHeight * k;
  // Comes after the bar sizing, so the first update with the card up still collapses the bars.
  if (cardShown_) return;

  const float u = std::clamp(t / walkSeconds, 0.0f, 1.0f);
  const float x = lineFrom_ + (lineTo_ - lineFrom_) * smooth(u);
  if (eng::Object* cam = camera.get(); cam && cast.get()) {
    // Walking along the line a few metres in front of it, looking a little ahead of the walk.
    const eng::Object& line = *cast.get();
    const eng::Vec3 eye = line.transformPoint({x, 1.55f, 4.4f});
    const eng::Vec3 look = line.transformPoint({x + (lineTo_ - lineFrom_) * 0.04f, 1.15f, 0});
    cam->setPosition(eye);
    cam->setRotation(eng::Quat::lookRotation(look - eye));
  }
  if (eng::UiText* c = caption.get(); c && !names.empty()) {
    // Uses the unsmoothed u: with 5 names, u = 0.4 gives 1.6, rounded to index 2. The first and
    // last names get half a share of the time.
    const size_t i = size_t(std::lround(u * float(names.size() - 1)));
    c->text = names[std::min(i, names.size() - 1)];
  }
  if (t >= walkSeconds + 0.6f) showCard();
}

void GTEnding::skipToCard() {
  if (playing_ && !cardShown_) showCard();
}

void GTEnding::showCard() {
  cardShown_ = true;
  setActive(card, true);
  setActive(shade, true);
  // Stays blank, since update() returns before the caption once cardShown_ is set.
  if (eng::UiText* c = caption.get()) c->text.clear();
}

void GTEnding::finish() {
  if (!playing_) return;
  playing_ = false;
  setActive(overlay, false);
  setActive(camera, false);
  setActive(cast, false);
  setActive(mainMenu, true);
  setActive(shade, true);
  menus::moveIconsTo(ScreeName::MainMenu);
}
