#include "game/hud/MissionHud.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "game/hud/ChaseOpening.h"
#include "game/hud/GoalBeacon.h"
#include "game/hud/GuideArrow.h"
#include "game/hud/HudArt.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/TrailFade.h"
#include "game/level/VELevelParameters.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

namespace game::hud {

namespace {

namespace ui = eng::ui;
using eng::Color;
using eng::Vec2;

constexpr Color kCard = Color::rgb(18, 24, 42, 200);
constexpr Color kText = Color::rgb(240, 244, 250);
constexpr Color kAmber = Color::rgb(255, 170, 40);
// Above the in-play display's own layer, under the dialogs (10) so they cover it.
constexpr int kSortOrder = 5;
// The danger bar's full width, canvas units.
constexpr float kDangerBarWidth = 140;
// Where the edge marker may sit, canvas units from the edges: clear of the pills and buttons at
// the top, and of the joystick in the bottom-left corner.
constexpr float kEdgeSide = 64, kEdgeTop = 170, kEdgeBottom = 70, kJoystickCorner = 390;

// Counts parents too: an object switched on under a hidden screen is not active. An empty
// reference gives false.
bool active(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }

std::string metres(float m) { return std::to_string(int(std::lround(std::max(m, 0.f)))) + " m"; }

Color mix(Color a, Color b, float t) {
  return {eng::lerp(a.r, b.r, t), eng::lerp(a.g, b.g, t), eng::lerp(a.b, b.b, t), eng::lerp(a.a, b.a, t)};
}

// A radius of half the height makes the ends full half circles, so a 52-unit card gets 26. The
// card is no raycast target, which keeps a display-only element from catching taps.
eng::UiImage& card(eng::Object& parent, const char* name, const ui::Layout& l) {
  eng::UiImage& c = ui::image(parent, name, l, kCard);
  c.cornerRadius = l.size.y / 2;
  c.raycastTarget = false;
  return c;
}

}  // namespace

// One pass over the enabled cameras. Depth decides first, so an untagged camera at depth 1 beats
// the main camera at depth 0; the tag counts only between equals, and otherwise the earlier one
// found stays. Returns null when no camera is enabled.
eng::Camera* shownCamera(eng::Engine& e) {
  eng::Camera* best = nullptr;
  for (eng::Camera* c : e.enabledOf<eng::Camera>()) {
    if (!best || c->depth > best->depth ||
        (c->depth == best->depth && c->object().compareTag("MainCamera") && !best->object().compareTag("MainCamera")))
      best = c;
  }
  return best;
}

MissionHud& buildMissionHud(eng::Engine& e, GTGamePlayUIManager& screens) {
  eng::Object& canvas = ui::canvas(e, "MissionHUD", kSortOrder);
  auto& tracker = canvas.addComponent<MissionTracker>();
  auto& hud = canvas.addComponent<MissionHud>();
  hud.tracker = tracker;
  hud.screens = screens;
  canvas.addComponent<TrailFade>().tracker = tracker;

  // Top left, clear of the banner at the top centre and the buttons at the top right.
  eng::Object& panel = ui::rect(canvas, "MissionPanel", ui::Layout::fill());
  eng::UiImage& clock = card(panel, "ClockPill", ui::Layout::at({0, 1}, {136, 52}, {20, -14}, {0, 1}));
  hud.clockText = &ui::text(clock.object(), "ClockText", ui::Layout::fill(), "0:00", 30, kText);
  eng::UiImage& dist = card(panel, "DistancePill", ui::Layout::at({0, 1}, {164, 52}, {166, -14}, {0, 1}));
  eng::UiImage& dot = ui::image(dist.object(), "GoalDot", ui::Layout::at({0, 0.5f}, {22, 22}, {20, 0}, {0, 0.5f}), kGoalGold);
  dot.cornerRadius = 11;
  dot.raycastTarget = false;
  hud.distanceText = &ui::text(dist.object(), "DistanceText", ui::Layout::fill(44, 0, 12, 0), "", 30, kText);

  eng::UiImage& danger = card(panel, "DangerMeter", ui::Layout::at({0, 1}, {310, 46}, {20, -76}, {0, 1}));
  ui::text(danger.object(), "DangerLabel", ui::Layout::at({0, 0.5f}, {90, 40}, {16, 0}, {0, 0.5f}), "GUARD", 22,
           kDangerRed, eng::TextAlign::MiddleLeft);
  eng::UiImage& track = ui::image(danger.object(), "DangerBar",
                                  ui::Layout::at({0, 0.5f}, {kDangerBarWidth, 14}, {106, 0}, {0, 0.5f}),
                                  Color::rgb(255, 255, 255, 40));
  track.cornerRadius = 8;
  track.raycastTarget = false;
  eng::UiImage& fill =
      ui::image(track.object(), "DangerFill", ui::Layout::at({0, 0.5f}, {0, 14}, {0, 0}, {0, 0.5f}), kAmber);
  fill.cornerRadius = 7;
  fill.raycastTarget = false;
  hud.dangerFill = fill.object().getComponent<eng::RectTransform>();
  hud.dangerFillImage = fill;
  hud.dangerText = &ui::text(danger.object(), "DangerText", ui::Layout::at({1, 0.5f}, {60, 40}, {-8, 0}, {1, 0.5f}),
                             "", 22, kText, eng::TextAlign::MiddleRight);
  hud.dangerMeter = danger.object();
  danger.object().setActive(false);
  hud.panel = panel;
  panel.setActive(false);

  eng::UiImage& marker = ui::image(canvas, "EdgeMarker", ui::Layout::at({0, 0}, {84, 84}), Color::rgb(255, 255, 255));
  marker.raycastTarget = false;
  hud.edgeMarker = marker.object().getComponent<eng::RectTransform>();
  hud.edgeImage = marker;
  eng::UiImage& tag = card(marker.object(), "EdgeTag", ui::Layout::at({0.5f, 0}, {104, 34}, {0, -6}, {0.5f, 1}));
  hud.edgeText = &ui::text(tag.object(), "EdgeDistance", ui::Layout::fill(), "", 22, kText);
  marker.object().setActive(false);

  // The bars start closed (no height) and slide in over the view when a cut-scene starts.
  // Opaque: a sign or a roof edge seen faintly through the bars reads as a fault, not as film.
  eng::UiImage& top = ui::image(canvas, "LetterboxTop", ui::Layout::at({0.5f, 1}, {4000, 0}, {}, {0.5f, 1}),
                                Color::rgb(6, 6, 10));
  eng::UiImage& bottom = ui::image(canvas, "LetterboxBottom", ui::Layout::at({0.5f, 0}, {4000, 0}, {}, {0.5f, 0}),
                                   Color::rgb(6, 6, 10));
  top.raycastTarget = bottom.raycastTarget = false;
  hud.barTop = top.object().getComponent<eng::RectTransform>();
  hud.barBottom = bottom.object().getComponent<eng::RectTransform>();
  hud.caption = &ui::text(canvas, "CaptionText", ui::Layout::at({0.5f, 0}, {1100, MissionHud::kBarHeight}, {}, {0.5f, 0}), "", 34,
                          kText);
  top.object().setActive(false);
  bottom.object().setActive(false);
  hud.caption->object().setActive(false);

  // The whole screen takes a tap during the chase's opening look, to skip it.
  eng::UiButton& skip = ui::button(canvas, "SkipLook", ui::Layout::fill(), Color::rgb(0, 0, 0, 0));
  skip.onClick.add({&hud, {}}, [&e] {
    if (ChaseOpening* o = runningChaseOpening(e)) o->skip();
  });
  skip.object().setActive(false);
  hud.skipButton = skip.object();

  hud.arrow = makeGuideArrow(e, tracker);
  makeGoalBeacon(e, tracker);
  return hud;
}

void MissionHud::lateUpdate() {
  MissionTracker* t = tracker.get();
  GTGamePlayUIManager* s = screens.get();
  if (!t || !s) return;

  // The time display of the in-play screen is only written by a countdown: its pill shows
  // only while it has something to say.
  if (eng::UiText* timer = s->_timerText.get())
    if (eng::Object* pill = timer->object().parent()) {
      const bool has = !timer->text.empty();
      if (pill->activeSelf() != has) pill->setActive(has);
    }

  VELevelParameters* level = VELevelParameters::instance.get();
  // The level-complete dialog ends the cut-scene state even if the cut-scene object is still
  // active, which lets the bars slide away under the dialog.
  const bool cutScene = level && level->_haveCutScene && active(level->_cutScene) && !active(s->_LevelCompltScreen);
  ChaseOpening* opening = runningChaseOpening(engine());
  // Called every frame, also with nothing to frame, because the bars need further frames to slide
  // shut.
  updateLetterbox(cutScene, opening);

  // A finished level still counts as in play here, so the panel stays up with its clock stopped at
  // the finish. The edge marker also asks for playing() and goes at once.
  const bool inPlay = t->started() && active(s->_mainUI) && !cutScene && !opening;
  if (eng::Object* p = panel.get(); p && p->activeSelf() != inPlay) p->setActive(inPlay);
  if (inPlay) updatePanel(*t);
  updateEdgeMarker(*t, inPlay && t->playing());
}

void MissionHud::updatePanel(MissionTracker& t) {
  if (eng::UiText* c = clockText.get()) c->text = minutesSeconds(t.elapsedSeconds());
  // The tracker clears the distance on each update and leaves it empty without a goal or after the
  // finish; the pill then reads "--".
  if (eng::UiText* d = distanceText.get()) d->text = t.distance() ? metres(*t.distance()) : "--";

  // The tracker goes on measuring the guard after the finish, so the finish has to be tested here
  // as well.
  const bool chased = t.chaserDistance().has_value() && !t.finished();
  if (eng::Object* m = dangerMeter.get(); m && m->activeSelf() != chased) m->setActive(chased);
  if (!chased) return;
  const float d = *t.chaserDistance();
  // Runs from 0 at 30 m to 1 at 2 m. At 16 m it is (30 - 16) / 28 = 0.5, a fill of 70 units. The
  // fill never gets narrower than 14, its own height, which keeps its round ends intact.
  const float closeness = eng::clamp01((kDangerFar - d) / (kDangerFar - kDangerNear));
  if (eng::RectTransform* f = dangerFill.get()) f->sizeDelta.x = std::max(14.f, kDangerBarWidth * closeness);
  if (eng::UiImage* img = dangerFillImage.get()) {
    // The factor 1.4 brings full red at a closeness of about 0.71, or 10 m, just after the
    // throbbing sets in at 10.4 m.
    Color c = mix(kAmber, kDangerRed, eng::clamp01(closeness * 1.4f));
    // Close behind: the bar throbs, on real time so it reads the same at any frame rate.
    if (closeness > 0.7f)
      c = mix(c, Color::rgb(255, 235, 235),
              0.35f * (0.5f + 0.5f * std::sin(float(engine().time().realtimeSinceStartup) * 12)));
    img->color = c;
  }
  if (eng::UiText* txt = dangerText.get()) txt->text = metres(d);
}

void MissionHud::updateEdgeMarker(MissionTracker& t, bool show) {
  eng::RectTransform* marker = edgeMarker.get();
  if (!marker) return;
  eng::Camera* cam = show ? shownCamera(engine()) : nullptr;
  eng::Object* goal = t.goal().goal;
  edge_ = {};
  if (cam && goal) {
    eng::Canvas* canvas = object().getComponent<eng::Canvas>();
    const eng::CanvasRect screen = canvas ? canvas->rect() : eng::CanvasRect{0, 0, 1280, 720};
    const float aspect = screen.height > 0 ? screen.width / screen.height : 16.f / 9.f;
    // The marker and the arrow tell one story: both point along the way, at its next corner
    // on the ground, and while the arrow shows the marker points along the arrow's line. With
    // no way planned, the goal's middle at head height, where the beacon is brightest.
    const GuideArrow* a = arrow.get();
    const bool arrowShown = a && a->shape && a->shape->activeInHierarchy();
    const eng::Vec3 arrowAt = arrowShown ? a->object().position() : eng::Vec3{};
    const eng::Vec3 aim = t.path().empty() ? goal->position() + eng::Vec3{0, 1.2f, 0} : t.path().nextCorner();
    edge_ = edgeMarkerFor(cam->object().position(), cam->object().rotation(), cam->fieldOfView, aspect, aim, 0.04f,
                          arrowShown ? &arrowAt : nullptr);
    if (!edge_.onScreen) {
      float x = (edge_.position.x + 1) / 2 * screen.width, y = (edge_.position.y + 1) / 2 * screen.height;
      x = eng::clamp(x, kEdgeSide, screen.width - kEdgeSide);
      y = eng::clamp(y, kEdgeBottom, screen.height - kEdgeTop);
      if (x < kJoystickCorner && y < kJoystickCorner) {
        if (edge_.side == ScreenSide::Bottom) x = kJoystickCorner;
        else y = kJoystickCorner;
      }
      marker->anchoredPosition = {x, y};
    }
  }
  const bool visible = cam && goal && !edge_.onScreen;
  if (marker->object().activeSelf() != visible) marker->object().setActive(visible);
  if (!visible) return;
  // Redrawing the badge costs a little; a few degrees of change are not seen.
  if (std::fabs(eng::deltaAngle(drawnAngle_, edge_.angle)) > 3) {
    if (!badge_) badge_ = makeArrowBadgeTexture(edge_.angle);
    else redrawArrowBadge(*badge_, edge_.angle);
    drawnAngle_ = edge_.angle;
    if (eng::UiImage* img = edgeImage.get()) img->sprite = badge_;
  }
  if (eng::UiText* txt = edgeText.get()) txt->text = t.distance() ? metres(*t.distance()) : "";
}

void MissionHud::updateLetterbox(bool cutScene, ChaseOpening* opening) {
  const float dt = engine().time().unscaledDeltaTime;
  const bool framed = cutScene || opening;
  letterbox_ = eng::clamp01(letterbox_ + (framed ? dt : -dt) / kBarSeconds);
  if (eng::Object* skip = skipButton.get(); skip && skip->activeSelf() != bool(opening)) skip->setActive(opening);
  const bool show = letterbox_ > 0;
  // An ease-out: the bars arrive quickly and settle.
  const float k = 1 - (1 - letterbox_) * (1 - letterbox_);
  for (eng::RectTransform* bar : {barTop.get(), barBottom.get()}) {
    if (!bar) continue;
    if (bar->object().activeSelf() != show) bar->object().setActive(show);
    bar->sizeDelta.y = kBarHeight * k;
  }

  // The caption goes into the lower bar; the one standing in the world is put away meanwhile.
  std::string text = opening ? opening->caption : "";
  VELevelParameters* level = VELevelParameters::instance.get();
  if (cutScene && level) {
    for (eng::TextSign* sign : level->_cutScene->getComponentsInChildren<eng::TextSign>(true)) {
      if (sign->object().activeInHierarchy() && text.empty()) text = sign->text;
      if (sign->enabled()) sign->setEnabled(false);
    }
  }
  if (eng::UiText* c = caption.get()) {
    const bool showCaption = show && !text.empty();
    if (c->object().activeSelf() != showCaption) c->object().setActive(showCaption);
    if (!text.empty()) c->text = text;
    c->color.a = k;
  }
  // The joystick and the pause and info buttons have nothing to do while the scene plays, and
  // would stand over the bars: they go, and come back after the opening look (a finished level
  // does not need them again).
  if (GTGamePlayUIManager* s = screens.get(); s && (cutScene || opening || hidJoystick_))
    if (eng::Object* main = s->_mainUI.get()) {
      const bool want = !cutScene && !opening;
      auto showIf = [want](eng::Object& o) {
        if (o.activeSelf() != want) o.setActive(want);
      };
      for (eng::UiJoystick* j : main->getComponentsInChildren<eng::UiJoystick>(true)) showIf(j->object());
      for (eng::UiButton* b : main->getComponentsInChildren<eng::UiButton>(true)) showIf(b->object());
    }
  hidJoystick_ = opening != nullptr;
}

}  // namespace game::hud
