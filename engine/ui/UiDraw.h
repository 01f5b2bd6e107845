#pragma once
// What the interface looks like this frame, flattened for a renderer: screen
// rectangles in pixels (origin top-left, y down), back to front.
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/core/Visual.h"

namespace eng {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  constexpr bool operator==(const ScreenRect&) const = default;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// The two faces interface text is set in.
enum class UiFont { Body, Display };

struct UiDrawCommand {
  enum class Kind { Rect, Image, Text };
  Kind kind = Kind::Rect;
  ScreenRect rect;
  /// Tint (Rect: fill colour; Image: multiplies the texture; Text: letter colour). With
  /// `bottomColor` set (alpha > 0), Rect and Image blend from `color` at the top to it at the bottom.
  Color color;
  Color bottomColor{0, 0, 0, 0};
  /// Image only; null draws a plain rectangle of `color`.
  TexturePtr texture;
  /// Text only.
  std::string text;
  /// Text only: letter size in pixels (already scaled for the screen).
  float fontSize = 16;
  TextAlign align = TextAlign::MiddleCenter;
  bool wrap = true;
  UiFont font = UiFont::Body;
  /// Text only: a ring of `outlineColor` this many pixels wide around every letter (0: none).
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
  /// Rounded corner radius in pixels (Rect/Image), 0 for square.
  float cornerRadius = 0;
  /// Edge blur in pixels: 0 gives a crisp anti-aliased edge, more a soft shadow's falloff
  /// (Rect: the shape's edge; Text: the letters' edge).
  float softness = 0;
};

using UiDrawList = std::vector<UiDrawCommand>;

}  // namespace eng
