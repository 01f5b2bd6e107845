/*
 * Creates interface objects by layering helpers: rect makes the object and its layout, image and
 * text add a visual to it, and button, icon and joystick build on image. Each helper returns the
 * component the caller is likely to adjust next.
 */
#include "engine/ui/UiBuilder.h"

namespace eng::ui {

// Leaves the transform's scale at its default, since a Layout carries none.
static void apply(RectTransform& rt, const Layout& l) {
  rt.anchorMin = l.anchorMin;
  rt.anchorMax = l.anchorMax;
  rt.pivot = l.pivot;
  rt.anchoredPosition = l.position;
  rt.sizeDelta = l.size;
}

Object& canvas(Engine& e, std::string name, int sortOrder) {
  Object& o = e.createObject(std::move(name));
  o.setLayer(5);
  o.addComponent<Canvas>().sortOrder = sortOrder;
  o.addComponent<RectTransform>().setStretch();
  return o;
}

Object& rect(Object& parent, std::string name, const Layout& layout) {
  Object& o = parent.engine().createObject(std::move(name), &parent);
  o.setLayer(5);
  apply(o.addComponent<RectTransform>(), layout);
  return o;
}

UiImage& image(Object& parent, std::string name, const Layout& layout, Color color, TexturePtr sprite) {
  UiImage& img = rect(parent, std::move(name), layout).addComponent<UiImage>();
  img.color = color;
  img.sprite = std::move(sprite);
  return img;
}

UiText& text(Object& parent, std::string name, const Layout& layout, std::string value, float fontSize, Color color,
             TextAlign align) {
  UiText& t = rect(parent, std::move(name), layout).addComponent<UiText>();
  t.text = std::move(value);
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

UiButton& button(Object& parent, std::string name, const Layout& layout, Color color, std::string label,
                 float fontSize, Color labelColor) {
  UiImage& bg = image(parent, std::move(name), layout, color);
  bg.cornerRadius = 12;
  bg.surface = UiSurface::Raised;
  UiButton& b = bg.object().addComponent<UiButton>();
  // The label has no UiImage, so hit tests pass it by and land on the background that carries the
  // button.
  if (!label.empty()) text(bg.object(), "Text", Layout::fill(), std::move(label), fontSize, labelColor);
  return b;
}

UiImage& icon(Object& parent, std::string name, const Layout& layout, UiIcon shape, Color color) {
  UiImage& img = image(parent, std::move(name), layout, color, iconTexture(shape));
  // Without this an icon placed over an unrelated widget would take its taps.
  img.raycastTarget = false;
  return img;
}

UiJoystick& joystick(Object& parent, std::string name, const Layout& layout) {
  UiImage& base = image(parent, std::move(name), layout, Color::rgb(255, 255, 255, 70));
  // Half the width makes a circle when the layout is square.
  base.cornerRadius = layout.size.x / 2;
  // A base 200 wide gets a knob of 80 with corner radius 40, again a circle.
  UiImage& knob = image(base.object(), "Knob", Layout::centered({layout.size.x * 0.4f, layout.size.y * 0.4f}),
                        Color::rgb(255, 255, 255, 160));
  knob.cornerRadius = layout.size.x * 0.2f;
  knob.raycastTarget = false;
  UiJoystick& stick = base.object().addComponent<UiJoystick>();
  // The stick needs this link to know which rectangle is its knob.
  stick.knob = knob.object().getComponent<RectTransform>();
  return stick;
}

}  // namespace eng::ui
