#pragma once
// The house banner: a banner-shaped button cycling through the banner pictures of the
// publisher's games every 5 real seconds; a tap opens the game's store page.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Widgets.h"
#include "game/services/crosspromo/AppDetails.h"

class CrossPromoBanner : public eng::Component {
 public:
  /// The shared banner, or null.
  static CrossPromoBanner* Instance();

  /// Sets the banner panel's scale to 1; it shows once a list has activated it.
  void ShowCrossPromoBanner();
  /// Sets the banner panel's scale to 0; the rotation goes on.
  void HideCrossPromoBanner();
  /// The button's listener: reports the tap and opens the shown game's store page.
  void OnClick();

  /// The banner button; its image shows the current game's banner picture.
  eng::Ref<eng::UiButton> _crossPromoBtn;
  /// The object holding the button. Must not be the banner's own object or an ancestor of it.
  eng::Ref<eng::Object> _CrossPromoPannel;
  /// Next entry of the list to show (shared by every rotation).
  int currentIndex = 0;
  /// Store page and package name of the game shown now.
  std::string currentURL, currentPackage;

  static inline eng::Ref<CrossPromoBanner> _instance;

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void onCrossPromoBannerLoaded(std::vector<AppDetails> list);
  eng::Task rotate(std::vector<AppDetails> list);
  eng::UiImage* buttonImage() const;
  void setPanelScale(float s);
  bool subscribed_ = false;
};
