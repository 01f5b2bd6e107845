#pragma once
// The rotating promotion button of the publisher's other games: every 5 real seconds it
// shows the next game of the icon list, each screen places it, a tap opens the store page.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Widgets.h"
#include "game/services/crosspromo/AppDetails.h"
#include "game/services/crosspromo/CrossPromoModel.h"
#include "game/services/crosspromo/PromoRotation.h"

class CrossPromoClientController : public eng::Component {
 public:
  /// The live controller or null (callers check).
  static CrossPromoClientController* Instance();
  /// Places the panel for `screen` (placement entry of that index, when there is one) and sets
  /// its scale to 1. Leaves HideFlag and the panel's active state alone.
  void ShowIcons(ScreeName screen);
  /// Sets the panel's scale to 0; the rotation goes on.
  void HideIcons();
  /// The button's click listener: reports the tap and opens the shown game's store page.
  void OnClick();
  /// The close button's click listener: hides the promotion for the rest of the run.
  void HideBtnClick();
  /// Undoes HideBtnClick: the panel and the close button show again.
  void ShowIconsAfterHiddenInterval();

  /// Placements indexed by ScreeName value; entries 0 to 3 are expected.
  std::vector<CrossPromoModel> _crossPromoModel;
  /// The promotion button; its image shows the current game's icon.
  eng::Ref<eng::UiButton> _crossPromoBtn;
  /// Badge drawn over the button.
  eng::Ref<eng::UiImage> _Bagde;
  /// Holds the button and the badge; shown and hidden as a whole. Must not be the
  /// controller's own object or an ancestor of it, or deactivating it would stop the rotation.
  eng::Ref<eng::Object> _CrossPromoPannel;
  /// The close button.
  eng::Ref<eng::Object> _hideButton;
  /// True once the player has closed the promotion.
  bool HideFlag = false;
  /// Next entry of the list to show (shared by every rotation).
  int currentIndex = 0;
  /// Store page and package name of the game shown now.
  std::string currentURL, currentPackage;

  static inline eng::Ref<CrossPromoClientController> _Instance;

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void onCrossPromoIconLoaded(std::vector<AppDetails> list);
  eng::Task populateButtonData(std::vector<AppDetails> list);
  eng::UiImage* buttonImage() const;
  eng::RectTransform* panelRect() const;
  bool subscribed_ = false;
};
