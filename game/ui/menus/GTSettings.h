#pragma once
// The settings panel: sound and music switches kept in the stored settings, and
// a low/high graphics quality choice for the running program.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace eng {
class Engine;
class UiImage;
}

class GTSettings : public eng::Component {
 public:
  /// Entry 0: a switch that is on or an option that is chosen; entry 1: off or not chosen.
  std::array<eng::TexturePtr, 2> btnImgList;
  eng::Ref<eng::UiImage> soundImg;
  eng::Ref<eng::UiImage> musicImg;
  eng::Ref<eng::UiImage> lowQuality;
  eng::Ref<eng::UiImage> highQuality;

  /// Engine quality levels behind the two options.
  static constexpr int kLowEngineQuality = 0, kHighEngineQuality = 2;
  /// What "QualityLevel" records for each option (not the engine's numbers).
  static constexpr int kLowStoredQuality = 1, kHighStoredQuality = 3;

  /// Sets the engine's quality from the stored "QualityLevel" at start: 1 gives the low level,
  /// 3 the high one; absent or anything else leaves the engine's default.
  static void ApplyStoredQuality(eng::Engine& engine);

  void SoundBtnClick();
  void MusicBtnClick();
  void SetLowQuality();
  void SetHighQuality();

  void onEnable() override;

 private:
  /// Shows both switches in their stored states; the quality images are left alone.
  void UI_Update();
  void setLook(const eng::Ref<eng::UiImage>& image, bool on) const;
};
