/*
 * Passes banner requests on to the Mediation that owns the view, which does the loading, tracing
 * and drawing. Requests on a view whose lifetime has ended are ignored.
 */
#include "sdk/mediation/BannerView.h"

#include "sdk/mediation/Mediation.h"

namespace sdk::mediation {

BannerView::BannerView(Mediation& sdk, uint32_t id, BannerSize size, uint32_t positionFlags)
    : sdk_(sdk), id_(id), size_(size), positionFlags_(positionFlags) {}

void BannerView::load() {
  if (lifetime_.alive()) sdk_.bannerLoad(*this);
}

void BannerView::show() {
  if (!lifetime_.alive()) return;
  // Set before the call, because bannerVisibilityChanged reads visible() for its trace.
  hidden_ = false;
  sdk_.bannerVisibilityChanged(*this, "banner_show");
}

void BannerView::hide() {
  if (!lifetime_.alive()) return;
  hidden_ = true;
  sdk_.bannerVisibilityChanged(*this, "banner_hide");
}

void BannerView::destroy() {
  if (lifetime_.alive()) sdk_.bannerDestroy(*this);
}

const char* bannerSizeText(BannerSize size) {
  switch (size) {
    case BannerSize::Standard: return "standard";
    case BannerSize::Smart: return "smart";
    case BannerSize::IabMediumRectangle: return "medium_rectangle";
  }
  // Reached only by a value outside the enum.
  return "standard";
}

}  // namespace sdk::mediation
