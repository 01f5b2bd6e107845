/*
 * Turns the interface hierarchy into a flat draw list and turns pointer events into button clicks,
 * joystick values and swipes. Drawing and hit testing share one back-to-front walk, so the last
 * object hit is the one painted on top. Pointer events go through the engine's tape before press,
 * drag and release act on them, and the target chosen at press is held until release. A
 * transition's latest picture is saved while the list is built, and when the transition is
 * disabled that copy becomes a ghost that later builds fade out. Set the screen size before
 * handling input, because hit tests use the stored size while drawing uses the size passed in.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Motion.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace eng {

UiSystem* UiSystem::active() {
  Engine* e = Engine::active();
  return e ? e->system<UiSystem>() : nullptr;
}

// The handler captures `this`, so the destructor has to unregister it; otherwise the engine would
// keep a callback into a destroyed object.
UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  engine_.setTapePointerHandler([this](const TapeEvent& e) {
    if (e.kind == TapeEvent::Kind::PointerDown) pointerDown(e.x, e.y);
    else if (e.kind == TapeEvent::Kind::PointerMove) pointerMove(e.x, e.y);
    else if (e.kind == TapeEvent::Kind::PointerUp) pointerUp(e.x, e.y);
  });
}

UiSystem::~UiSystem() { engine_.setTapePointerHandler(nullptr); }

// Offers the event to the tape and returns its verdict. On false the caller drops the event, so no
// press, drag or release follows from it.
bool UiSystem::passTape(int kind, float x, float y) {
  TapeEvent e;
  e.kind = TapeEvent::Kind(kind);
  e.x = x;
  e.y = y;
  return engine_.tape().takeLive(std::move(e));
}

void UiSystem::pointerDown(float x, float y) {
  if (passTape(int(TapeEvent::Kind::PointerDown), x, y)) press(x, y);
}
void UiSystem::pointerMove(float x, float y) {
  if (passTape(int(TapeEvent::Kind::PointerMove), x, y)) drag(x, y);
}
void UiSystem::pointerUp(float x, float y) {
  if (passTape(int(TapeEvent::Kind::PointerUp), x, y)) release(x, y);
}

// Sizes are held to at least 1 pixel. The copy in Canvas serves layout code that has no UiSystem
// at hand, so both pairs must change together.
void UiSystem::setScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  Canvas::screenWidth = width_;
  Canvas::screenHeight = height_;
}

namespace {
// Visits active interface objects back to front: canvases by sort order, then
// each hierarchy depth-first with later siblings on top. `leave(o)` runs after an
// object's whole subtree; `canvasDone(c)` after each canvas.
std::vector<Canvas*> sortedCanvases(const Engine& engine) {
  // A canvas with a parent is left out here because the walk from its root reaches it anyway;
  // listing it too would visit its subtree twice. The stable sort keeps canvases of equal
  // sortOrder in the order the engine lists them.
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine.enabledOf<Canvas>())
    if (!c->object().parent()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return canvases;
}

template <class Enter, class Leave, class CanvasDone>
void visitInterface(const Engine& engine, Enter&& enter, Leave&& leave, CanvasDone&& canvasDone) {
  // An inactive object ends the walk for its whole subtree, and neither `enter` nor `leave` runs
  // for it. For other objects the two calls are strictly paired, which the stack in buildDrawList
  // relies on. Children carrying a UiOverlay wait for a second pass, so they land above their
  // ordinary siblings whatever their index.
  auto walk = [&](auto& self, Object& o) -> void {
    if (!o.activeInHierarchy()) return;
    enter(o);
    bool overlays = false;
    for (size_t i = 0; i < o.childCount(); ++i) {
      Object& child = *o.childAt(i);
      if (child.getComponent<UiOverlay>()) overlays = true;
      else self(self, child);
    }
    if (overlays)
      for (size_t i = 0; i < o.childCount(); ++i)
        if (o.childAt(i)->getComponent<UiOverlay>()) self(self, *o.childAt(i));
    leave(o);
  };
  for (Canvas* c : sortedCanvases(engine)) {
    walk(walk, c->object());
    canvasDone(c->object());
  }
}

template <class Fn>
void visitInterface(const Engine& engine, Fn&& fn) {
  visitInterface(engine, fn, [](Object&) {}, [](Object&) {});
}

// Letters shrink with every scaled ancestor, as the rectangles do.
float inheritedScale(const Object& o) {
  // Multiplies the vertical scales from the object up to its root: 0.5 on a panel and 0.5 on its
  // label give 0.25. Horizontal scale has no influence on letters, radii or outlines.
  float s = 1;
  for (const Object* p = &o; p; p = p->parent())
    if (const RectTransform* rt = p->getComponent<RectTransform>()) s *= rt->scale.y;
  return s;
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Moves each channel the fraction `k` of its way to white: 0.5 with k = 0.1 becomes 0.55. Alpha is
// kept.
Color lighter(Color c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Looks for a button on this very object, so a child label keeps its own colour when its button is
// pressed. The order of the tests is the priority: not interactable wins over pressed, and pressed
// over hovered.
Color tinted(Color c, const Object& o) {
  const UiButton* b = o.getComponent<UiButton>();
  if (!b || !b->enabled()) return c;
  if (!b->interactable) return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.85f};
  if (b->pressed_) return scaled(c, 0.86f);
  if (b->hovered_) return lighter(c, 0.1f);
  return c;
}

// How far a raised button's face stands above its bottom edge, pixels.
float raisedDepth(const ScreenRect& r) { return std::clamp(r.height * 0.09f, 2.0f, 9.0f); }

void offsetRange(UiDrawList& list, size_t from, float dx, float dy) {
  for (size_t i = from; i < list.size(); ++i) {
    list[i].rect.x += dx;
    list[i].rect.y += dy;
  }
}

// Scales commands about a point: rectangles, radii, letters and blur alike.
void scaleRange(UiDrawList& list, size_t from, size_t to, float cx, float cy, float k) {
  for (size_t i = from; i < to; ++i) {
    UiDrawCommand& c = list[i];
    c.rect = {cx + (c.rect.x - cx) * k, cy + (c.rect.y - cy) * k, c.rect.width * k, c.rect.height * k};
    c.cornerRadius *= k;
    c.fontSize *= k;
    c.outlineWidth *= k;
    c.softness *= k;
  }
}

// An unset bottomColor has alpha 0 and stays 0 under the multiplication, so a plain fill does not
// turn into a gradient by being faded.
void fadeRange(UiDrawList& list, size_t from, size_t to, float alpha) {
  for (size_t i = from; i < to; ++i) {
    list[i].color.a *= alpha;
    list[i].bottomColor.a *= alpha;
    list[i].outlineColor.a *= alpha;
  }
}

UiDrawCommand shape(const ScreenRect& r, Color color, float radius, float softness = 0) {
  UiDrawCommand c;
  c.rect = r;
  c.color = color;
  c.cornerRadius = radius;
  c.softness = softness;
  return c;
}

// The dressing of a raised button or a card; the fill itself is added by the caller.
void addSurface(const UiImage& img, const ScreenRect& r, float radius, float px, Color fill, const UiButton* button,
                UiDrawList& out, ScreenRect& face, Color& top, Color& bottom) {
  // These defaults hold for a flat surface and for a card, which gets just a shadow behind an
  // unchanged face. The caller adds the face after this returns, so what is pushed here lies
  // beneath it.
  face = r;
  top = bottom = fill;
  if (img.surface == UiSurface::Card) {
    float spread = 14 * px;
    out.push_back(shape({r.x - spread * 0.3f, r.y + spread * 0.25f, r.width + spread * 0.6f, r.height + spread * 0.6f},
                        Color{0, 0, 0, 0.34f * fill.a}, radius + spread * 0.3f, spread));
    return;
  }
  if (img.surface != UiSurface::Raised) return;
  // A 60 pixel high button has a depth of 5.4: the darker side is drawn 5.4 lower, and the face is
  // 54.6 high. When pressed, the face drops by 0.8 of the depth, 4.32 pixels, leaving a thin strip
  // of the side visible, and the shadow gets fainter.
  float depth = raisedDepth(r);
  bool down = button && button->pressed_;
  out.push_back(shape({r.x - 1, r.y + depth * 0.9f, r.width + 2, r.height}, Color{0, 0, 0, (down ? 0.16f : 0.26f) * fill.a},
                      radius + 1, depth * 1.6f + 2));
  out.push_back(shape({r.x, r.y + depth, r.width, r.height - depth}, scaled(fill, 0.66f), radius));
  face = {r.x, r.y + (down ? depth * 0.8f : 0), r.width, r.height - depth};
  // Lighter at the top, darker at the bottom, the authored colour across the middle.
  top = lighter(fill, 0.12f);
  bottom = scaled(fill, 0.93f);
}
}  // namespace

// Keeps overwriting `top` during the walk, so the frontmost match remains. An object needs an
// enabled image with raycastTarget to be hit; text alone lets the pointer through. Null means
// nothing was hit.
Object* UiSystem::hitTest(float x, float y) const {
  Object* top = nullptr;
  visitInterface(engine_, [&](Object& o) {
    const UiImage* img = o.getComponent<UiImage>();
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (!img || !img->enabled() || !img->raycastTarget || !rt) return;
    if (rt->screenRect(width_, height_).contains(x, y)) top = &o;
  });
  return top;
}

// Climbs from the hit object to the nearest enabled button, so a picture inside a button counts as
// the button. It may return one that is not interactable; callers test that themselves.
UiButton* UiSystem::buttonAt(float x, float y) const {
  for (Object* o = hitTest(x, y); o; o = o->parent())
    if (UiButton* b = o->getComponent<UiButton>(); b && b->enabled()) return b;
  return nullptr;
}

// A plain name match anywhere wins over a path match. Paths may be given by their tail but must
// start at a whole name: "Menu/Play" finds "Root/Menu/Play" but not "Root/MainMenu/Play", where
// the character before the match is not a slash.
UiButton* UiSystem::findButton(std::string_view nameOrPath) const {
  for (UiButton* b : engine_.findObjectsOfType<UiButton>()) {
    const Object& o = b->object();
    if (o.name() == nameOrPath) return b;
  }
  for (UiButton* b : engine_.findObjectsOfType<UiButton>()) {
    std::string p = b->object().path();
    if (p == nameOrPath || (p.size() > nameOrPath.size() && std::string_view(p).ends_with(nameOrPath) &&
                            p[p.size() - nameOrPath.size() - 1] == '/'))
      return b;
  }
  return nullptr;
}

// Tests the button's centre point alone, and returns an empty string when a tap there would
// resolve to this button, otherwise the reason it would not. A button partly covered elsewhere
// still counts as reachable.
std::string UiSystem::reach(const UiButton& button) const {
  const RectTransform* rt = button.object().getComponent<RectTransform>();
  if (!rt) return "it has no rectangle";
  ScreenRect r = rt->screenRect(width_, height_);
  float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  if (r.width <= 0 || r.height <= 0 || cx < 0 || cy < 0 || cx >= float(width_) || cy >= float(height_))
    return "it is off screen";
  if (buttonAt(cx, cy) != &button) {
    Object* hit = hitTest(cx, cy);
    return "covered by " + (hit ? hit->path() : std::string("nothing that takes clicks"));
  }
  return "";
}

// Sends a down and an up through the same route as real pointer input. An empty result means the
// events were sent, not that click() ran: a button that is not interactable can be reachable, yet
// press ignores it.
std::string UiSystem::tap(UiButton& button) {
  if (std::string why = reach(button); !why.empty()) return why;
  const ScreenRect r = button.object().getComponent<RectTransform>()->screenRect(width_, height_);
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  pointerDown(cx, cy);
  pointerUp(cx, cy);
  return "";
}

// A joystick under the pointer takes the whole gesture and returns before any swipe or button is
// recorded. dragging_ must be set before drag is called, since drag reads it; that call makes the
// knob jump to the finger at once.
void UiSystem::press(float x, float y) {
  for (Object* o = hitTest(x, y); o; o = o->parent()) {
    if (UiJoystick* j = o->getComponent<UiJoystick>(); j && j->isActiveAndEnabled()) {
      dragging_ = j;
      j->dragging_ = true;
      drag(x, y);
      return;
    }
  }
  pressX_ = x;
  pressY_ = y;
  swipe_.reset();
  for (Object* o = hitTest(x, y); o; o = o->parent())
    if (UiSwipe* s = o->getComponent<UiSwipe>(); s && s->isActiveAndEnabled()) {
      swipe_ = s;
      break;
    }
  // The button is recorded alongside a possible swipe, because which of the two was meant is not
  // known until release.
  UiButton* b = buttonAt(x, y);
  if (b && b->interactable && b->isActiveAndEnabled()) {
    b->pressed_ = true;
    pressed_ = b;
  }
}

// Clears the old button's flag before marking the new one, so moving between buttons leaves a
// single one lit. Passing over a button that is not interactable clears the highlight.
void UiSystem::pointerHover(float x, float y) {
  UiButton* b = buttonAt(x, y);
  if (b && !(b->interactable && b->isActiveAndEnabled())) b = nullptr;
  if (UiButton* old = hovered_.get(); old && old != b) old->hovered_ = false;
  hovered_.reset();
  if (b) {
    b->hovered_ = true;
    hovered_ = b;
  }
}

void UiSystem::drag(float x, float y) {
  UiJoystick* j = dragging_.get();
  if (!j || !j->isActiveAndEnabled()) return;
  const RectTransform* rt = j->object().getComponent<RectTransform>();
  if (!rt) return;
  ScreenRect r = rt->screenRect(width_, height_);
  // Pointer offset becomes a value within the unit circle. With a 200 x 200 rectangle and range 1,
  // `half` is 100, so a finger 150 pixels right of the centre gives 1.5, cut back to 1. The floor
  // of 1 pixel prevents division by zero, and y is negated because screen y points down.
  float half = std::max(1.0f, std::min(r.width, r.height) / 2 * j->range);
  float dx = (x - (r.x + r.width / 2)) / half, dy = -(y - (r.y + r.height / 2)) / half;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len > 1) {
    dx /= len;
    dy /= len;
  }
  j->setValue({dx, dy});
}

void UiSystem::release(float x, float y) {
  if (UiJoystick* j = dragging_.get()) {
    j->dragging_ = false;
    j->setValue({0, 0});
    dragging_.reset();
    return;
  }
  // Held references are cleared before any callback runs, so a handler that starts new input finds
  // no leftover press.
  UiButton* b = pressed_.get();
  pressed_.reset();
  if (b) b->pressed_ = false;
  // A long sideways drag is a swipe: it moves what it was made over and clicks nothing.
  float dx = x - pressX_, dy = y - pressY_;
  UiSwipe* s = swipe_.get();
  swipe_.reset();
  // The drag must cover 40 pixels or 5% of the width, whichever is more (64 at 1280 wide), and be
  // over 1.5 times as wide as it is high. Anything less falls through to the click test, which
  // needs the release over the button that was pressed.
  if (s && s->isActiveAndEnabled() && std::abs(dx) >= std::max(40.0f, float(width_) * 0.05f) &&
      std::abs(dx) > 1.5f * std::abs(dy)) {
    s->onSwipe.raise(dx < 0 ? 1 : -1);
    return;
  }
  if (b && buttonAt(x, y) == b) b->click();
}

UiDrawList UiSystem::buildDrawList(int width, int height) const {
  UiDrawList out;
  // Canvas's static size is swapped for the requested one during the build and put back at the
  // end, so drawing at another size does not disturb the layout used for input.
  int savedW = Canvas::screenWidth, savedH = Canvas::screenHeight;
  Canvas::screenWidth = width;
  Canvas::screenHeight = height;
  const double now = engine_.time().realtimeSinceStartup;
  struct Open {
    size_t start = 0;       // first command of the object's subtree
    size_t childStart = 0;  // first command of its children
    ScreenRect rect;
  };
  constexpr size_t kNotDrawn = size_t(-1);
  std::vector<Open> stack;
  std::vector<std::pair<const Object*, Open>> popped;  // closed ranges of transitions' pop targets
  float sf = 1;
  visitInterface(
      engine_,
      [&](Object& o) {
        const RectTransform* rt = o.getComponent<RectTransform>();
        // A root canvas is entered before its descendants, so `sf` is right for everything below
        // it until the next root replaces it.
        if (const Canvas* cv = o.getComponent<Canvas>(); cv && !o.parent()) sf = cv->scaleFactor(width, height);
        ScreenRect r = rt ? rt->screenRect(width, height) : ScreenRect{};
        // Pushed before any early return, because the leave callback pops one entry for every
        // object entered, drawn or not.
        stack.push_back({out.size(), out.size(), r});
        // Reserves a slot that is filled when the target closes. A target that is inactive or lies
        // outside this subtree may leave it at kNotDrawn, and the transition then scales about its
        // own rectangle.
        if (auto* tr = o.getComponent<UiTransition>(); tr && tr->enabled() && tr->pop.get())
          popped.push_back({tr->pop.get(), Open{kNotDrawn, kNotDrawn, {}}});
        // The destructor runs on every way out of this callback, the early return included, so
        // childStart falls just after the object's own commands and before its children's.
        struct MarkChildren {
          std::vector<Open>& stack;
          UiDrawList& out;
          ~MarkChildren() { stack.back().childStart = out.size(); }
        } mark{stack, out};
        // A rectangle scaled away (a hidden panel has scale 0) draws nothing, texts included.
        if (!rt || r.width < 0.5f || r.height < 0.5f) return;
        const float px = sf * inheritedScale(o);  // pixels per canvas unit here
        const UiButton* button = o.getComponent<UiButton>();
        if (const UiImage* img = o.getComponent<UiImage>(); img && img->enabled()) {
          float radius = std::min(img->cornerRadius * px, std::min(r.width, r.height) * 0.5f);
          Color fill = tinted(img->color, o);
          ScreenRect face;
          Color top, bottom;
          addSurface(*img, r, radius, px, fill, button && button->enabled() ? button : nullptr, out, face, top, bottom);
          UiDrawCommand c;
          c.kind = img->shownSprite() ? UiDrawCommand::Kind::Image : UiDrawCommand::Kind::Rect;
          c.rect = face;
          c.color = top;
          // Left unset when both ends match, since a bottomColor with alpha above 0 asks for a
          // gradient.
          if (!(top == bottom)) c.bottomColor = bottom;
          c.texture = img->shownSprite();
          // Limited again because a raised face is shorter than the rectangle the first limit was
          // taken from.
          c.cornerRadius = std::min(radius, std::min(face.width, face.height) * 0.5f);
          out.push_back(std::move(c));
          if (img->surface == UiSurface::Raised && !img->shownSprite()) {
            // A soft sheen on the upper half of the face.
            ScreenRect gloss{face.x + radius * 0.35f, face.y + face.height * 0.05f, face.width - radius * 0.7f,
                             face.height * 0.3f};
            out.push_back(shape(gloss, Color{1, 1, 1, 0.09f * fill.a}, std::min(radius, gloss.height * 0.5f)));
          }
        }
        if (const UiSpinner* sp = o.getComponent<UiSpinner>(); sp && sp->enabled() && sp->dots > 0) {
          float size = std::min(r.width, r.height);
          float dot = size * 0.11f, orbit = size * 0.5f - dot;
          // The turn count is reduced to its fraction while still a double, so the motion stays
          // smooth after a long run. `head` is the leading position in dots: at 2.5 of 8, dot 2
          // has age 0.0625 and is nearly full size, while dot 3 has age 0.9375 and is almost at
          // its smallest and faintest.
          float head = float(std::fmod(now * sp->speed, 1.0)) * float(sp->dots);
          for (int i = 0; i < sp->dots; ++i) {
            float age = std::fmod(head - float(i) + float(sp->dots), float(sp->dots)) / float(sp->dots);
            float k = std::max(0.0f, 1 - age);
            // Subtracting a quarter turn puts dot 0 at the top; with y pointing down, growing
            // angles run clockwise.
            float a = 6.2831853f * float(i) / float(sp->dots) - 1.5707963f;
            float d = dot * (0.55f + 0.45f * k);
            float cx = r.x + r.width / 2 + std::cos(a) * orbit, cy = r.y + r.height / 2 + std::sin(a) * orbit;
            out.push_back(shape({cx - d, cy - d, 2 * d, 2 * d}, withAlpha(sp->color, sp->color.a * (0.25f + 0.75f * k)), d));
          }
        }
        if (const UiText* t = o.getComponent<UiText>(); t && t->enabled() && !t->text.empty()) {
          UiDrawCommand c;
          c.kind = UiDrawCommand::Kind::Text;
          c.rect = r;
          c.color = tinted(t->color, o);
          c.text = t->text;
          c.fontSize = t->fontSize * px;
          c.align = t->alignment;
          c.wrap = t->wrap;
          c.font = t->font;
          c.outlineWidth = t->outlineWidth * px;
          c.outlineColor = withAlpha(t->outlineColor, t->outlineColor.a * c.color.a);
          // The shadow goes in before the letters so that it lies under them. Its outline takes
          // the shadow colour, giving it the silhouette of the outlined text, and its alpha
          // follows the letters' so both dim together.
          if (t->shadowColor.a > 0) {
            UiDrawCommand shadow = c;
            shadow.rect.x += t->shadowOffset.x * px;
            shadow.rect.y += t->shadowOffset.y * px;
            shadow.color = withAlpha(t->shadowColor, t->shadowColor.a * c.color.a);
            shadow.outlineColor = shadow.color;
            shadow.softness = std::max(1.0f, 2.5f * px);
            out.push_back(std::move(shadow));
          }
          out.push_back(std::move(c));
        }
      },
      [&](Object& o) {
        Open open = stack.back();
        stack.pop_back();
        const ScreenRect& r = open.rect;
        // A raised button's label rides on its face; a pressed one sinks a little.
        if (const UiButton* b = o.getComponent<UiButton>(); b && b->enabled()) {
          const UiImage* img = o.getComponent<UiImage>();
          // The face's centre is half the depth above the rectangle's, and 0.3 of the depth below
          // it when pressed (-0.5 + 0.8), so the children move by exactly that. Text on the button
          // object itself comes before childStart and stays put.
          if (img && img->enabled() && img->surface == UiSurface::Raised && r.height > 0) {
            float depth = raisedDepth(r);
            offsetRange(out, open.childStart, 0, b->pressed_ ? depth * 0.3f : -depth * 0.5f);
          }
          if (b->pressed_ && b->interactable)
            scaleRange(out, open.start, out.size(), r.x + r.width / 2, r.y + r.height / 2, 0.96f);
        }
        // Runs before the transition's own block below, so a target that is the transition's
        // object is already filled in when it is looked up.
        for (auto& [target, range] : popped)
          if (target == &o) range = open;
        if (auto* tr = o.getComponent<UiTransition>(); tr && tr->enabled()) {
          Open popRange = open;
          for (auto& [target, range] : popped)
            if (target == tr->pop.get() && range.start != kNotDrawn) popRange = range;
          // Copied before this transition's scale and fade are applied, so a later fade-out starts
          // from the settled look even if the panel is hidden while still easing in.
          tr->lastPicture_.assign(out.begin() + long(open.start), out.end());
          // With inSeconds 0.22 and fromScale 0.86, after 0.11 seconds the opacity is already 1
          // and the scale about 1.016, slightly past its final size.
          float in = float(now - tr->shownAt_);
          float cx = popRange.rect.x + popRange.rect.width / 2, cy = popRange.rect.y + popRange.rect.height / 2;
          scaleRange(out, popRange.start, out.size(), cx, cy, UiTransition::scaleAt(in, tr->inSeconds, tr->fromScale));
          fadeRange(out, open.start, out.size(), UiTransition::fadeAt(in, tr->inSeconds));
          tr->popCenterX_ = cx;
          tr->popCenterY_ = cy;
        }
      },
      [&](Object& canvas) { drawGhosts(canvas, now, out); });
  Canvas::screenWidth = savedW;
  Canvas::screenHeight = savedH;
  return out;
}

// The picture is copied because onDisable clears the original right after this call. The root is
// stored to tell drawGhosts which canvas to paint over.
void UiSystem::fadeOut(const UiTransition& transition) {
  Object* root = &const_cast<UiTransition&>(transition).object();
  while (root->parent()) root = root->parent();
  Ghost g;
  g.canvas = root;
  g.picture = transition.lastPicture_;
  g.centerX = transition.popCenterX_;
  g.centerY = transition.popCenterY_;
  g.startedAt = engine_.time().realtimeSinceStartup;
  g.seconds = transition.outSeconds;
  ghosts_.push_back(std::move(g));
}

void UiSystem::drawGhosts(const Object& canvas, double now, UiDrawList& out) const {
  // Ghosts that have run out or lost their canvas are dropped here, whichever canvas is being
  // drawn. With a duration of 0 a ghost is removed before it is ever painted.
  std::erase_if(ghosts_, [&](const Ghost& g) { return !g.canvas || now - g.startedAt >= g.seconds; });
  for (const Ghost& g : ghosts_) {
    if (g.canvas.get() != &canvas) continue;
    // Halfway through, t = 0.5 gives a scale of 0.97 and an opacity of 0.25: squaring makes the
    // picture vanish quickly at first and then trail off. The commands are copied before being
    // changed, so the stored picture stays intact for the next frame.
    float t = std::clamp(float(now - g.startedAt) / std::max(0.01f, g.seconds), 0.0f, 1.0f);
    size_t from = out.size();
    out.insert(out.end(), g.picture.begin(), g.picture.end());
    scaleRange(out, from, out.size(), g.centerX, g.centerY, 1 - 0.06f * t);
    fadeRange(out, from, out.size(), (1 - t) * (1 - t));
  }
}

}  // namespace eng
