#pragma once
// Asks the publisher's server which of its games this game promotes, downloads their
// icons, interstitial and banner pictures, and hands one list of each to the displays.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/Texture.h"
#include "game/services/crosspromo/AppDetails.h"

/// Handler types of the three lists; each receives its own copy of the list.
using OnCrossPromoIconLoaded = eng::EventList<std::vector<AppDetails>>;
using OnInterstitialLoaded = eng::EventList<std::vector<AppDetails>>;
using OnCrossPromoBannerLoaded = eng::EventList<std::vector<AppDetails>>;

class CrossPromotionServerController : public eng::Component {
 public:
  /// Store page prefix on Android: the store host + "/store/apps/details?id=".
  std::string googleStoreBaseURL;
  /// Prefix of every AppDetails::url; set to googleStoreBaseURL when the component is created.
  std::string storeBaseURL;
  /// Root of every request: the domain's base address + crossPromoURL; rebuilt on every enabling.
  std::string baseURL;
  const std::string crossPromoURL = "CrossPromotion/";
  const std::string controllerName = "GroupsController.php?unique_identifier=";
  const std::string controllerName2 = "EnableController.php?unique_identifier=";
  const std::string packagesURL = "MoreApps.json";
  const std::string iconsURL = "Icons/", iconsExtention = ".png";
  const std::string InterStitialURL = "Interstitials/", InterStitialExtention = ".jpg";
  const std::string BannerURL = "Banner/", BannerExtention = ".jpg";
  /// This game's group name, as the server last answered.
  std::string group;
  /// The switch answer; "1" means cross-promotion is on.
  std::string IsEnabled;
  /// The picture last decoded.
  eng::TexturePtr texture;

  /// Raised at the end of a fetch with a non-empty icon list.
  static inline OnCrossPromoIconLoaded _onCrossPromoIconLoaded;
  /// Raised at the end of a fetch with a non-empty interstitial list.
  static inline OnInterstitialLoaded _onInterstitialLoaded;
  /// Raised at the end of a fetch with a non-empty banner list.
  static inline OnCrossPromoBannerLoaded _onCrossPromoBannerLoaded;

  /// Longest package name a store takes, characters.
  static constexpr size_t kMaxPackageNameLength = 255;
  /// True for a store package name: dot-separated, non-empty runs of letters, digits and
  /// underscores, at most kMaxPackageNameLength in all. Anything else from the server is
  /// refused before it reaches an address.
  static bool isWellFormedPackageName(std::string_view name);
  /// The well-formed package names listed under `group` in a catalogue document, in order;
  /// every other entry is left out and described (escaped, cut short) in `skipped`. Nullopt
  /// when the body is not a JSON object; anything but an array under the group lists nothing.
  static std::optional<std::vector<std::string>> readCatalogue(std::string_view body, std::string_view group,
                                                std::vector<std::string>& skipped);
  /// A fresh random value from 0 to 100 in the text a "?random=" query carries.
  static std::string randomQueryValue();

  /// The first client of the run; a later copy destroys its object.
  static inline eng::Ref<CrossPromotionServerController> _instance;

  /// Records the single instance (persistent) and sets the store page prefix.
  void awake() override;
  /// Starts a new fetch; every enabling fetches again.
  void onEnable() override;

 private:
  enum class PictureKind { Icons, Interstitials, Banners };
  eng::Task fetchGroup();
  eng::Task fetchCatalogue();
  eng::Task fetchPictures(PictureKind kind, std::vector<std::string> packages);
};
