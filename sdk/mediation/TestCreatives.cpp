/*
 * Builds the test ads and the consent dialog as interface objects on persistent canvases and
 * passes taps on their buttons to Mediation. Banners share one canvas, created on first use, and
 * are tracked by view id; the full-screen ad and the dialog each get a canvas of their own that is
 * destroyed when they go. Timing and rewards are not decided here: the button handlers call
 * Mediation, and the public methods show, update or remove the pieces.
 */
#include "sdk/mediation/TestCreatives.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "sdk/mediation/BannerView.h"
#include "sdk/mediation/Mediation.h"

namespace sdk::mediation {

using eng::Color;
using eng::Vec2;
using eng::ui::Layout;

namespace {

constexpr Color kAdBlue = Color::rgb(30, 90, 170);
// Opaque: nothing of the game may show through an ad's words.
constexpr Color kShade = Color::rgb(16, 22, 42);
constexpr Color kBadge = Color::rgb(255, 208, 40);

/// The "Test Ad" mark every test creative carries, so nobody takes it for a real one.
void testBadge(eng::Object& parent, const Layout& layout) {
  eng::UiImage& badge = eng::ui::image(parent, "TestAdBadge", layout, kBadge);
  // Half the height rounds the ends fully: a badge 30 units high gets a radius of 15.
  badge.cornerRadius = layout.size.y / 2;
  // The badge takes no pointer hits, so a tap on it still counts for the banner button it sits on.
  badge.raycastTarget = false;
  eng::ui::text(badge.object(), "Text", Layout::fill(), "TEST AD", layout.size.y * 0.55f, Color::rgb(40, 30, 0));
}

Vec2 bannerSizeUnits(BannerSize size) {
  switch (size) {
    case BannerSize::Standard: return {320, 50};
    case BannerSize::Smart: return {0, 50};  // stretched across the canvas below
    case BannerSize::IabMediumRectangle: return {300, 250};
  }
  return {320, 50};
}

// Anchor and pivot on one axis: flags at the low edge, at the high edge, or centred.
float edge(uint32_t flags, uint32_t low, uint32_t high) {
  // The low flag wins if both are set. Bottom alone gives x 0.5 and y 0, the middle of the lower
  // edge.
  if (flags & low) return 0;
  if (flags & high) return 1;
  return 0.5f;
}

// Leaves the reference empty. One that is already empty is accepted, so callers need not check
// first.
void retire(eng::Engine& engine, eng::Ref<eng::Object>& ref) {
  if (eng::Object* o = ref.get()) {
    // Gone from view at once; the object itself goes at the end of the frame.
    o->setActive(false);
    engine.destroy(*o);
  }
  ref.reset();
}

std::string adLabel(const char* kind, bool personalised) {
  return std::string(kind) + (personalised ? "" : " (non-personalised)");
}

}  // namespace

TestCreatives::~TestCreatives() = default;

eng::Object& TestCreatives::bannerCanvas() {
  // Creates the canvas on the first call, and again whenever the stored reference no longer yields
  // one.
  if (eng::Object* c = bannerCanvas_.get()) return *c;
  eng::Object& c = eng::ui::canvas(engine_, "MediationBanners", kBannerSortOrder);
  c.markPersistent();
  bannerCanvas_ = &c;
  return c;
}

// Builds the strip only when none is found for the view's id. Later calls change just its
// visibility, so size, position and label stay as they were when the strip was built.
void TestCreatives::updateBanner(const BannerView& view, bool personalised) {
  eng::Object* strip = nullptr;
  for (auto& s : strips_)
    if (s.id == view.id()) strip = s.object.get();
  if (!strip) {
    uint32_t flags = view.positionFlags();
    float x = edge(flags, kBannerLeft, kBannerRight), y = edge(flags, kBannerBottom, kBannerTop);
    // The same pair is anchor and pivot, which keeps the strip inside the canvas: for top right,
    // {1, 1} puts the strip's own top right corner on the canvas's.
    Layout l = Layout::at({x, y}, bannerSizeUnits(view.size()), {}, {x, y});
    if (view.size() == BannerSize::Smart) {
      // Anchors at 0 and 1 span the canvas, and the zero width from bannerSizeUnits adds nothing
      // to that.
      l.anchorMin.x = 0;
      l.anchorMax.x = 1;
    }
    uint32_t id = view.id();
    eng::UiButton& b = eng::ui::button(bannerCanvas(), "MediationBanner" + std::to_string(id), l, kAdBlue,
                                       adLabel("Test Ad", personalised), 24);
    eng::UiImage* look = b.object().getComponent<eng::UiImage>();
    look->cornerRadius = 0;
    look->surface = eng::UiSurface::Flat;
    testBadge(b.object(), Layout::at({0, 0.5f}, {92, 30}, {54, 0}));
    Mediation* sdk = &sdk_;
    // Captures the id and the SDK pointer by value, not the view, so a tap does not depend on the
    // BannerView still existing. The Mediation object must outlive the button.
    b.onClick.add(eng::HandlerKey{this}, [sdk, id] { sdk->bannerTapped(id); });
    strip = &b.object();
    strips_.push_back({id, strip});
  }
  // Runs for a new strip too, so one built for a hidden view starts out inactive.
  strip->setActive(view.visible());
}

// An unknown id is ignored. The loop ends at the match, because erasing shifts the entries it
// would read next.
void TestCreatives::removeBanner(uint32_t id) {
  for (size_t i = 0; i < strips_.size(); ++i) {
    if (strips_[i].id != id) continue;
    retire(engine_, strips_[i].object);
    strips_.erase(strips_.begin() + long(i));
    return;
  }
}

void TestCreatives::showFullScreen(bool rewarded, const std::string& placement, bool personalised) {
  // Also empties close_ and countdown_; otherwise an interstitial shown after a rewarded ad would
  // keep the old ad's countdown reference.
  removeFullScreen();
  eng::Object& c =
      eng::ui::canvas(engine_, rewarded ? "MediationRewarded" : "MediationInterstitial", kFullScreenSortOrder);
  c.markPersistent();
  // The shade takes every pointer press, so the game underneath cannot be tapped through the ad.
  eng::UiImage& shade = eng::ui::image(c, "Shade", Layout::fill(), kShade);
  // A sample creative: a bright card with a picture, a headline and a call to action.
  eng::UiImage& card = eng::ui::image(shade.object(), "Creative", Layout::centered({920, 520}, {0, -10}),
                                      Color::rgb(248, 248, 252));
  card.cornerRadius = 30;
  card.surface = eng::UiSurface::Card;
  eng::UiImage& art = eng::ui::image(card.object(), "Art", Layout::at({0.5f, 1}, {880, 210}, {0, -125}),
                                     rewarded ? Color::rgb(120, 70, 200) : kAdBlue);
  art.cornerRadius = 22;
  eng::UiImage& star = eng::ui::icon(art.object(), "Star", Layout::centered({150, 150}), eng::UiIcon::Star, kBadge);
  (void)star;
  eng::ui::text(card.object(), "Label", Layout::centered({860, 70}, {0, -30}),
                adLabel(rewarded ? "Test Rewarded Ad" : "Test Ad", personalised), 52, Color::rgb(24, 30, 60));
  eng::ui::text(card.object(), "Placement", Layout::centered({860, 40}, {0, -86}), "Placement: " + placement, 26,
                Color::rgb(100, 108, 130));
  // Only a rewarded ad sets countdown_, so setCountdownText does nothing during an interstitial.
  if (rewarded)
    countdown_ = &eng::ui::text(card.object(), "RewardCountdown", Layout::centered({860, 44}, {0, -140}), "", 30,
                                Color::rgb(60, 40, 140));
  else
    eng::ui::text(card.object(), "Note", Layout::centered({860, 40}, {0, -140}),
                  "This is a test creative: no real advertiser is shown.", 24, Color::rgb(100, 108, 130));
  testBadge(card.object(), Layout::at({0, 1}, {150, 44}, {100, -48}));
  // A child of the shade, not the card, so it sits in the screen corner: anchor and pivot {1, 1}
  // with offsets of -24 leave a 24-unit margin at the top and right.
  eng::UiButton& close =
      eng::ui::button(shade.object(), rewarded ? "MediationRewardedClose" : "MediationInterstitialClose",
                      Layout::at({1, 1}, {84, 84}, {-24, -24}, {1, 1}), Color::rgb(250, 250, 252));
  close.object().getComponent<eng::UiImage>()->cornerRadius = 42;
  eng::ui::icon(close.object(), "Icon", Layout::centered({40, 40}), eng::UiIcon::Close, Color::rgb(30, 34, 50));
  Mediation* sdk = &sdk_;
  close.onClick.add(eng::HandlerKey{this}, [sdk] { sdk->closeFullScreenAd(); });
  fullScreen_ = &c;
  // Kept for setCloseVisible. This method does not hide the control, so a close delay needs that
  // call after this one.
  close_ = &close.object();
}

void TestCreatives::setCloseVisible(bool visible) {
  if (eng::Object* o = close_.get()) o->setActive(visible);
}

void TestCreatives::setCountdownText(const std::string& text) {
  if (eng::UiText* t = countdown_.get()) t->text = text;
}

void TestCreatives::removeFullScreen() {
  retire(engine_, fullScreen_);
  close_.reset();
  countdown_.reset();
}

void TestCreatives::showConsent() {
  // A second request while the dialog is up keeps the one already shown instead of stacking
  // another over it.
  if (consent_) return;
  eng::Object& c = eng::ui::canvas(engine_, "MediationConsent", kConsentSortOrder);
  c.markPersistent();
  eng::UiImage& shade = eng::ui::image(c, "Shade", Layout::fill(), Color::rgb(0, 0, 0, 160));
  eng::UiImage& panel = eng::ui::image(shade.object(), "Panel", Layout::centered({760, 380}), Color::rgb(245, 245, 250));
  panel.cornerRadius = 16;
  eng::ui::text(panel.object(), "Title", Layout::centered({680, 56}, {0, 130}), "Your privacy", 36,
                Color::rgb(20, 40, 90));
  eng::ui::text(panel.object(), "Question", Layout::centered({680, 150}, {0, 25}),
                "May we use data about how you play to show ads that suit you? You can play either way; "
                "refusing gets you ads that are not personalised.",
                26, Color::rgb(30, 30, 40));
  // The handlers only report the answer; the dialog stays up until removeConsent is called.
  Mediation* sdk = &sdk_;
  eng::ui::button(panel.object(), "MediationConsentRefuse", Layout::centered({280, 70}, {-160, -120}),
                  Color::rgb(120, 120, 130), "No, thanks")
      .onClick.add(eng::HandlerKey{this}, [sdk] { sdk->answerConsent(false); });
  eng::ui::button(panel.object(), "MediationConsentAccept", Layout::centered({280, 70}, {160, -120}), kAdBlue,
                  "Accept")
      .onClick.add(eng::HandlerKey{this}, [sdk] { sdk->answerConsent(true); });
  consent_ = &c;
}

// Leaves consent_ empty, which is what lets showConsent build the dialog again.
void TestCreatives::removeConsent() { retire(engine_, consent_); }

}  // namespace sdk::mediation
