#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace eng {

UiSystem* UiSystem::active() {
  Engine* e = Engine::active();
  return e ? e->system<UiSystem>() : nullptr;
}

void UiSystem::setScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  Canvas::screenWidth = width_;
  Canvas::screenHeight = height_;
}

namespace {
// Visits active interface objects back to front: canvases by sort order, then
// each hierarchy depth-first with later siblings on top.
template <class Fn>
void visitInterface(const Engine& engine, Fn&& fn) {
  std::vector<Canvas*> canvases = engine.findObjectsOfType<Canvas>();
  std::erase_if(canvases, [](Canvas* c) { return !c->enabled() || c->object().parent(); });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  auto walk = [&](auto& self, Object& o) -> void {
    if (!o.activeInHierarchy()) return;
    fn(o);
    for (size_t i = 0; i < o.childCount(); ++i) self(self, *o.childAt(i));
  };
  for (Canvas* c : canvases) walk(walk, c->object());
}

// Letters shrink with every scaled ancestor, as the rectangles do.
float inheritedScale(const Object& o) {
  float s = 1;
  for (const Object* p = &o; p; p = p->parent())
    if (const RectTransform* rt = p->getComponent<RectTransform>()) s *= rt->scale.y;
  return s;
}

Color tinted(Color c, const Object& o) {
  const UiButton* b = o.getComponent<UiButton>();
  if (!b || !b->enabled()) return c;
  if (!b->interactable) return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.85f};
  if (b->pressed_) return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
  return c;
}
}  // namespace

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

UiButton* UiSystem::buttonAt(float x, float y) const {
  for (Object* o = hitTest(x, y); o; o = o->parent())
    if (UiButton* b = o->getComponent<UiButton>(); b && b->enabled()) return b;
  return nullptr;
}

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

std::string UiSystem::tap(UiButton& button) {
  const RectTransform* rt = button.object().getComponent<RectTransform>();
  if (!rt) return "it has no rectangle";
  ScreenRect r = rt->screenRect(width_, height_);
  float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  if (r.width <= 0 || r.height <= 0 || cx < 0 || cy < 0 || cx >= float(width_) || cy >= float(height_))
    return "it is off screen";
  UiButton* target = buttonAt(cx, cy);
  if (target != &button) {
    Object* hit = hitTest(cx, cy);
    return "covered by " + (hit ? hit->path() : std::string("nothing that takes clicks"));
  }
  pointerDown(cx, cy);
  pointerUp(cx, cy);
  return "";
}

void UiSystem::pointerDown(float x, float y) {
  for (Object* o = hitTest(x, y); o; o = o->parent()) {
    if (UiJoystick* j = o->getComponent<UiJoystick>(); j && j->isActiveAndEnabled()) {
      dragging_ = j;
      j->dragging_ = true;
      pointerMove(x, y);
      return;
    }
  }
  UiButton* b = buttonAt(x, y);
  if (b && b->interactable && b->isActiveAndEnabled()) {
    b->pressed_ = true;
    pressed_ = b;
  }
}

void UiSystem::pointerMove(float x, float y) {
  UiJoystick* j = dragging_.get();
  if (!j || !j->isActiveAndEnabled()) return;
  const RectTransform* rt = j->object().getComponent<RectTransform>();
  if (!rt) return;
  ScreenRect r = rt->screenRect(width_, height_);
  float half = std::max(1.0f, std::min(r.width, r.height) / 2 * j->range);
  float dx = (x - (r.x + r.width / 2)) / half, dy = -(y - (r.y + r.height / 2)) / half;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len > 1) {
    dx /= len;
    dy /= len;
  }
  j->setValue({dx, dy});
}

void UiSystem::pointerUp(float x, float y) {
  if (UiJoystick* j = dragging_.get()) {
    j->dragging_ = false;
    j->setValue({0, 0});
    dragging_.reset();
    return;
  }
  UiButton* b = pressed_.get();
  pressed_.reset();
  if (!b) return;
  b->pressed_ = false;
  if (buttonAt(x, y) == b) b->click();
}

UiDrawList UiSystem::buildDrawList(int width, int height) const {
  UiDrawList out;
  int savedW = Canvas::screenWidth, savedH = Canvas::screenHeight;
  Canvas::screenWidth = width;
  Canvas::screenHeight = height;
  visitInterface(engine_, [&](Object& o) {
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (!rt) return;
    ScreenRect r = rt->screenRect(width, height);
    // A rectangle scaled away (a hidden panel has scale 0) draws nothing, texts included.
    if (r.width < 0.5f || r.height < 0.5f) return;
    if (const UiImage* img = o.getComponent<UiImage>(); img && img->enabled()) {
      UiDrawCommand c;
      c.kind = img->shownSprite() ? UiDrawCommand::Kind::Image : UiDrawCommand::Kind::Rect;
      c.rect = r;
      c.color = tinted(img->color, o);
      c.texture = img->shownSprite();
      c.cornerRadius = img->cornerRadius * (r.height > 0 ? 1.0f : 0.0f);
      out.push_back(std::move(c));
    }
    if (const UiText* t = o.getComponent<UiText>(); t && t->enabled() && !t->text.empty()) {
      const Object* root = &o;
      while (root->parent()) root = root->parent();
      const Canvas* cv = root->getComponent<Canvas>();
      float sf = cv ? cv->scaleFactor(width, height) : 1.0f;
      UiDrawCommand c;
      c.kind = UiDrawCommand::Kind::Text;
      c.rect = r;
      c.color = tinted(t->color, o);
      c.text = t->text;
      c.fontSize = t->fontSize * sf * inheritedScale(o);
      c.align = t->alignment;
      c.wrap = t->wrap;
      out.push_back(std::move(c));
    }
  });
  Canvas::screenWidth = savedW;
  Canvas::screenHeight = savedH;
  return out;
}

}  // namespace eng
