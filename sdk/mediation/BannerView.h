#pragma once
// A banner ad view of the mediation SDK. The SDK owns the view; callers hold an
// eng::Ref to it, which turns empty once the view is destroyed.
#include <cstdint>
#include <string>

#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "sdk/mediation/AdError.h"

namespace sdk::mediation {

class Mediation;

enum class BannerSize {
  /// 320 x 50 canvas units.
  Standard,
  /// The screen's full width x 50 canvas units.
  Smart,
  /// IAB medium rectangle, 300 x 250 canvas units.
  IabMediumRectangle,
};

/// Where a banner sits; flags combine. No horizontal flag centres it across, no vertical one centres it up and down.
enum BannerPosition : uint32_t {
  kBannerTop = 1,
  kBannerBottom = 2,
  kBannerLeft = 4,
  kBannerRight = 8,
  kBannerHorizontalCenter = 16,
  kBannerVerticalCenter = 32,
};

class BannerView {
 public:
  BannerView(Mediation& sdk, uint32_t id, BannerSize size, uint32_t positionFlags);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Notifications, delivered on the main thread at the start of a frame.
  eng::EventList<BannerView&> onLoaded;
  eng::EventList<BannerView&, const AdError&> onFailedToLoad;
  /// The user tapped the ad and its landing page opened.
  eng::EventList<BannerView&> onOpened;
  eng::EventList<BannerView&, const AdError&> onFailedToOpen;
  /// The user came back from the landing page.
  eng::EventList<BannerView&> onClosed;

  /// Requests an ad; once one has loaded the view is on screen unless hidden.
  void load();
  /// Makes the view visible (now, or once it has loaded).
  void show();
  void hide();
  /// Removes the view for good; every Ref to it turns empty at once.
  void destroy();

  uint32_t id() const { return id_; }
  BannerSize size() const { return size_; }
  uint32_t positionFlags() const { return positionFlags_; }
  bool loaded() const { return loaded_; }
  bool hidden() const { return hidden_; }
  /// Loaded, not hidden and not destroyed: drawn on screen.
  bool visible() const { return loaded_ && !hidden_ && lifetime_.alive(); }
  const eng::Lifetime& lifetime() const { return lifetime_; }

 private:
  friend class Mediation;
  Mediation& sdk_;
  eng::Lifetime lifetime_;
  uint32_t id_;
  BannerSize size_;
  uint32_t positionFlags_;
  bool loaded_ = false;
  bool loading_ = false;
  bool hidden_ = false;
};

/// "standard", "smart" or "medium_rectangle" (trace texts).
const char* bannerSizeText(BannerSize size);

}  // namespace sdk::mediation
