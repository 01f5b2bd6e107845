#pragma once
// Shorthand for scene builders that author interface objects in code.
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Icons.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace eng::ui {

/// Where a rectangle sits in its parent: anchors, pivot, position and size (canvas units).
struct Layout {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 position, size{100, 100};

  /// Fixed size at a point of the parent (anchor (0,0) = bottom-left, (1,1) = top-right).
  static Layout at(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivot = {0.5f, 0.5f}) {
    return {anchor, anchor, pivot, position, size};
  }
  static Layout centered(Vec2 size, Vec2 position = {}) { return at({0.5f, 0.5f}, size, position); }
  /// Fills the parent, inset by these margins.
  static Layout fill(float left = 0, float bottom = 0, float right = 0, float top = 0) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) / 2, (bottom - top) / 2}, {-(left + right), -(bottom + top)}};
  }
};

/// A root canvas object.
Object& canvas(Engine& e, std::string name, int sortOrder = 0);
/// An empty rectangle.
Object& rect(Object& parent, std::string name, const Layout& layout);
/// A coloured (or pictured) rectangle.
UiImage& image(Object& parent, std::string name, const Layout& layout, Color color, TexturePtr sprite = nullptr);
/// A text.
UiText& text(Object& parent, std::string name, const Layout& layout, std::string value, float fontSize = 28,
             Color color = Color::rgb(255, 255, 255), TextAlign align = TextAlign::MiddleCenter);
/// A button with a raised background and, when `label` is not empty, a child text "Text".
UiButton& button(Object& parent, std::string name, const Layout& layout, Color color, std::string label = "",
                 float fontSize = 28, Color labelColor = Color::rgb(255, 255, 255));
/// An icon tinted `color` that lets taps through to what is under it.
UiImage& icon(Object& parent, std::string name, const Layout& layout, UiIcon shape, Color color = Color::rgb(255, 255, 255));
/// An on-screen joystick: a round base with a knob.
UiJoystick& joystick(Object& parent, std::string name, const Layout& layout);

}  // namespace eng::ui
