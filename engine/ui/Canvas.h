#pragma once
// Root of an interface hierarchy. Scales with the screen: canvas units match the
// reference resolution, blending width and height fit half and half.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  /// 0 fits the width, 1 the height; 0.5 blends them.
  float matchWidthOrHeight = 0.5f;
  /// Higher draws later, on top.
  int sortOrder = 0;
  const void* registryTag() const override { return &RegistryTag<Canvas>::tag; }

  /// Screen pixels per canvas unit for a screen of this size.
  float scaleFactor(int screenWidth, int screenHeight) const;
  /// The canvas' own rectangle in canvas units for the screen the UI system last laid out.
  CanvasRect rect() const;

  /// Screen size the interface is laid out for (set by the UI system each frame).
  static inline int screenWidth = 1280, screenHeight = 720;
};

}  // namespace eng
