#include "sdk/mediation/Mediation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Prefs.h"
#include "sdk/mediation/TestCreatives.h"

namespace sdk::mediation {

// The same seed gives the same sequence of fill answers. creatives_ is the last member declared,
// so the others are already built when it receives *this.
Mediation::Mediation(eng::Engine& engine, MediationSettings settings)
    : engine_(engine), settings_(settings), fill_(settings.seed), creatives_(std::make_unique<TestCreatives>(engine, *this)) {}

Mediation::~Mediation() {
  engine_.holdOverlay(this, false);
  engine_.holdOverlay(&configuration_, false);
}

Mediation* Mediation::find(eng::Engine& engine) { return engine.system<Mediation>(); }

Mediation& Mediation::install(eng::Engine& engine) {
  // An SDK already installed is returned before the settings file is read, so a later call cannot
  // change its settings.
  if (Mediation* m = find(engine)) return *m;
  MediationSettings settings;
  std::string path = defaultMediationSettingsPath(), error;
  if (!loadMediationSettings(path, engine.app().headless(), settings, error))
    engine.log().error("Mediation: " + error + "; using the default settings");
  return engine.addSystem(std::make_unique<Mediation>(engine, settings));
}

double Mediation::now() const { return engine_.time().realtimeSinceStartup; }

void Mediation::post(std::function<void()> notification) { queue_.push_back(std::move(notification)); }

void Mediation::trace(const char* op, const std::string& placement) {
  if (placement.empty()) engine_.trace().emit("ad", {{"op", op}});
  else engine_.trace().emit("ad", {{"op", op}, {"placement", placement}});
}

bool Mediation::drawFill() {
  // One draw per request whatever the rate, so changing the rate does not shift later answers.
  double d = std::uniform_real_distribution<double>(0.0, 1.0)(fill_);
  // The draw lies in [0, 1) and the comparison is strict, so a rate of 0 never fills and a rate of
  // 1 always does.
  return d < settings_.fillRate;
}

// ---- initialisation

void Mediation::initialize() {
  if (state_ != State::NotInitialized) return;
  sessionAt_ = now();
  trace("initialize");
  if (!configuration_.userPrivacyDialog) {
    startInitialization();
    return;
  }
  readStoredConsent();
  if (consent_ != Consent::Unknown) {
    engine_.trace().emit("ad", {{"op", "consent"}, {"answer", personalised() ? "accepted" : "refused"}, {"source", "stored"}});
    startInitialization();
  } else if (settings_.consent != ConsentPreAnswer::Ask) {
    setConsent(settings_.consent == ConsentPreAnswer::Accept ? Consent::Accepted : Consent::Refused, "settings");
    startInitialization();
  } else {
    state_ = State::AwaitingConsent;
    trace("consent_dialog");
    creatives_->showConsent();
    // The question has the screen as an ad does: the menu behind must not take its keys.
    engine_.holdOverlay(&configuration_, true);
  }
}

bool Mediation::answerConsent(bool accept) {
  if (state_ != State::AwaitingConsent) return false;
  setConsent(accept ? Consent::Accepted : Consent::Refused, "user");
  storeConsent();
  creatives_->removeConsent();
  engine_.holdOverlay(&configuration_, false);
  startInitialization();
  return true;
}

void Mediation::setConsent(Consent c, const char* source) {
  consent_ = c;
  engine_.trace().emit("ad", {{"op", "consent"}, {"answer", c == Consent::Accepted ? "accepted" : "refused"}, {"source", source}});
}

void Mediation::readStoredConsent() {
  const std::string& dir = engine_.app().dataDir();
  if (dir.empty()) return;
  std::ifstream in(dir + "/" + kStateFileName, std::ios::binary);
  // No state file is the normal first run, so consent stays Unknown without a warning.
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  // Anything but an object with a text answer, a number included, reads as no answer.
  const std::string answer = eng::Json::parse(text.str()).value.member("consent").asString();
  if (answer == "accepted") consent_ = Consent::Accepted;
  else if (answer == "refused") consent_ = Consent::Refused;
  // A damaged file counts as never asked: the user is asked again rather than assumed to agree.
  else engine_.log().warning("Mediation: " + dir + "/" + kStateFileName + " holds no consent answer; asking again");
}

void Mediation::storeConsent() {
  const std::string& dir = engine_.app().dataDir();
  if (dir.empty()) return;
  const eng::Json doc = eng::Json::object().set("consent", personalised() ? "accepted" : "refused");
  std::string error;
  if (!eng::writeFileDurably(dir + "/" + kStateFileName, doc.dump() + "\n", &error))
    engine_.log().error("Mediation: cannot store the consent answer: " + error);
}

void Mediation::startInitialization() {
  state_ = State::Initializing;
  // Only sets the deadline; beginFrame calls finishInitialization once it has passed.
  initAt_ = now() + settings_.initDelaySeconds;
}

void Mediation::finishInitialization() {
  bool ok = !settings_.failInitialization;
  state_ = ok ? State::Ready : State::Failed;
  AdError error;
  if (!ok) error = {AdErrorCode::InitializationFailed, "the settings make it fail"};
  engine_.trace().emit("ad", {{"op", "initialized"}, {"success", ok}, {"personalised", personalised()}});
  // The error is captured by value because the notification runs after this function has returned.
  post([this, ok, error] { onSdkInitialized.raise(ok, error); });
  if (!ok) {
    // Banner loads that waited for the SDK can no longer succeed, so each view is released from
    // its loading state and told of the failure.
    for (auto& p : bannerLoads_) {
      for (auto& b : banners_)
        if (b->id() == p.id) {
          b->loading_ = false;
          eng::Ref<BannerView> ref(b.get());
          // Holds a Ref instead of a pointer, as the view may be destroyed before the queue is
          // delivered.
          post([ref] {
            if (BannerView* v = ref.get()) v->onFailedToLoad.raise(*v, AdError{AdErrorCode::NotInitialized, {}});
          });
        }
    }
    bannerLoads_.clear();
    return;
  }
  loadSlot(interstitial_, false);
  loadSlot(rewarded_, true);
  // Banner loads asked for before the SDK was ready start now.
  for (auto& p : bannerLoads_) p.until = now() + settings_.loadDelaySeconds;
}

// ---- interstitial and rewarded caches

void Mediation::loadSlot(AdSlot& slot, bool rewarded) {
  slot.state = Slot::Loading;
  slot.retryPending = false;
  slot.until = now() + settings_.loadDelaySeconds;
  trace(rewarded ? "load_rewarded" : "load_interstitial");
}

// One deadline serves two waits: the end of a load while Loading, and the next attempt while Idle.
// With a load delay of 1 s and a retry of 10 s, a load that finds no fill at t = 5 sets the
// deadline to 15; the slot then loads again and draws anew at 16.
void Mediation::advanceSlot(AdSlot& slot, bool rewarded, double t) {
  if (slot.state == Slot::Idle && slot.retryPending && t >= slot.until) {
    loadSlot(slot, rewarded);
    return;
  }
  // Ready and Showing slots stop here, so a cached ad is kept until it is shown.
  if (slot.state != Slot::Loading || t < slot.until) return;
  if (drawFill()) {
    slot.state = Slot::Ready;
    trace(rewarded ? "rewarded_loaded" : "interstitial_loaded");
    return;
  }
  slot.state = Slot::Idle;
  slot.retryPending = true;
  slot.until = t + settings_.retrySeconds;
  trace(rewarded ? "rewarded_no_fill" : "interstitial_no_fill");
  AdError error{AdErrorCode::NoFill, {}};
  post([this, rewarded, error] { (rewarded ? onRewardedError : onInterstitialError).raise(error); });
}

double Mediation::interstitialCappedFor() const {
  const double t = now();
  double until = sessionAt_ + settings_.interstitialSessionDelaySeconds;
  if (lastInterstitialAt_ >= 0) until = std::max(until, lastInterstitialAt_ + settings_.interstitialPacingSeconds);
  return std::max(0.0, until - t);
}

bool Mediation::isInterstitialReady() const {
  if (state_ != State::Ready || interstitial_.state != Slot::Ready || fullScreen_) return false;
  const double capped = interstitialCappedFor();
  if (capped <= 0) return true;
  engine_.trace().emit("ad", {{"op", "interstitial_capped"}, {"seconds", capped}});
  return false;
}

bool Mediation::isRewardedReady() const { return state_ == State::Ready && rewarded_.state == Slot::Ready && !fullScreen_; }

bool Mediation::fullScreenAdShowing() const { return fullScreen_ != nullptr; }

void Mediation::showInterstitial(const std::string& placement) { showFullScreen(false, placement); }

void Mediation::showRewarded(const std::string& placement) { showFullScreen(true, placement); }

void Mediation::showFullScreen(bool rewarded, const std::string& placement) {
  trace(rewarded ? "show_rewarded" : "show_interstitial", placement);
  AdSlot& slot = rewarded ? rewarded_ : interstitial_;
  AdError error;
  if (state_ != State::Ready) error = {AdErrorCode::NotInitialized, {}};
  else if (fullScreen_) error = {AdErrorCode::AlreadyShowing, {}};
  else if (slot.state != Slot::Ready) error = {AdErrorCode::NotReady, {}};
  else if (!rewarded && interstitialCappedFor() > 0) error = {AdErrorCode::Capped, {}};
  if (error.code != AdErrorCode::None) {
    engine_.trace().emit("ad", {{"op", rewarded ? "show_rewarded_failed" : "show_interstitial_failed"},
                                {"placement", placement}, {"error", error.text()}});
    post([this, rewarded, error] { (rewarded ? onRewardedError : onInterstitialError).raise(error); });
    return;
  }
  slot.state = Slot::Showing;
  fullScreen_ = std::make_unique<FullScreen>();
  fullScreen_->rewarded = rewarded;
  fullScreen_->placement = placement;
  fullScreen_->shownAt = now();
  if (!rewarded) lastInterstitialAt_ = fullScreen_->shownAt;
  creatives_->showFullScreen(rewarded, placement, personalised());
  engine_.holdOverlay(this, true);
  // The rewarded ad can be left at once (losing the reward); the interstitial only after its delay.
  fullScreen_->closeShown = rewarded || settings_.interstitialCloseDelaySeconds <= 0;
  creatives_->setCloseVisible(fullScreen_->closeShown);
  if (rewarded) advanceFullScreen(now());
  post([this, rewarded] { (rewarded ? onRewardedOpened : onInterstitialOpened).raise(); });
}

void Mediation::advanceFullScreen(double t) {
  FullScreen* f = fullScreen_.get();
  if (!f) return;
  double shown = t - f->shownAt;
  if (!f->rewarded && !f->closeShown && shown >= settings_.interstitialCloseDelaySeconds) {
    f->closeShown = true;
    creatives_->setCloseVisible(true);
  }
  // `earned` makes the reward a one-time event, however long the ad stays up afterwards.
  if (f->rewarded && !f->earned) {
    if (shown >= settings_.rewardedSeconds) {
      f->earned = true;
      creatives_->setCountdownText("Reward earned");
      trace("reward", f->placement);
      post([this] { onRewardedReceivedReward.raise(); });
    } else {
      // Rounds up, so the text never reads 0 before the reward: with 5 s to watch, 0.2 s shown
      // gives ceil(4.8) = 5 and 4.3 s shown gives ceil(0.7) = 1.
      int left = int(std::ceil(settings_.rewardedSeconds - shown));
      creatives_->setCountdownText("Reward in " + std::to_string(left) + " s");
    }
  }
  // Comes after the reward check, so an ad reaching both times in one frame still pays out before
  // it closes. A setting of 0 turns automatic closing off. Closing frees the object behind `f`, so
  // nothing may use it after this line.
  if (settings_.autoCloseSeconds > 0 && shown >= settings_.autoCloseSeconds) closeFullScreenAd();
}

bool Mediation::closeFullScreenAd() {
  if (!fullScreen_) return false;
  std::unique_ptr<FullScreen> f = std::move(fullScreen_);
  creatives_->removeFullScreen();
  engine_.holdOverlay(this, false);
  if (f->rewarded) {
    engine_.trace().emit("ad", {{"op", "close_rewarded"}, {"placement", f->placement}, {"earned", f->earned}});
    post([this] { onRewardedClosed.raise(); });
  } else {
    trace("close_interstitial", f->placement);
    post([this] { onInterstitialClosed.raise(); });
  }
  // Fetch the next one straight away, as the SDK keeps one of each cached.
  loadSlot(f->rewarded ? rewarded_ : interstitial_, f->rewarded);
  return true;
}

// ---- banners

eng::Ref<BannerView> Mediation::createBanner(BannerSize size, uint32_t positionFlags) {
  // The view lives on the heap, so its address holds when the vector grows. Ids count up and are
  // not handed out again when a view is destroyed.
  banners_.push_back(std::make_unique<BannerView>(*this, nextBannerId_++, size, positionFlags));
  BannerView& v = *banners_.back();
  engine_.trace().emit("ad", {{"op", "banner_create"}, {"banner", int64_t(v.id())}, {"size", bannerSizeText(size)},
                              {"position", int64_t(positionFlags)}});
  return eng::Ref<BannerView>(&v);
}

void Mediation::bannerLoad(BannerView& view) {
  engine_.trace().emit("ad", {{"op", "banner_load"}, {"banner", int64_t(view.id())}});
  // A repeated load() is traced but adds no second pending entry for the same view.
  if (view.loading_) return;
  if (state_ == State::Failed || state_ == State::NotInitialized) {
    eng::Ref<BannerView> ref(&view);
    AdError error{AdErrorCode::NotInitialized, {}};
    post([ref, error] {
      if (BannerView* v = ref.get()) v->onFailedToLoad.raise(*v, error);
    });
    return;
  }
  // Stays set until the banner fills or initialisation fails.
  view.loading_ = true;
  // Before the SDK is ready the request waits; finishInitialization starts its clock.
  double until = state_ == State::Ready ? now() + settings_.loadDelaySeconds : 1e300;
  // The value 1e300 lies beyond any real clock reading, so it stands for "no deadline yet". The
  // entry keeps the id rather than a pointer, and bannerDestroy uses it to drop the request.
  bannerLoads_.push_back({view.id(), until});
}

void Mediation::advanceBanners(double t) {
  // The index moves on only past entries still waiting, because erasing one shifts its successor
  // into the same position.
  for (size_t i = 0; i < bannerLoads_.size();) {
    PendingLoad p = bannerLoads_[i];
    if (t < p.until) {
      ++i;
      continue;
    }
    bannerLoads_.erase(bannerLoads_.begin() + long(i));
    BannerView* view = nullptr;
    for (auto& b : banners_)
      if (b->id() == p.id) view = b.get();
    if (!view) continue;
    eng::Ref<BannerView> ref(view);
    if (drawFill()) {
      view->loading_ = false;
      view->loaded_ = true;
      // visible() reads loaded_, which is why the flag is set first; a banner hidden before its
      // load finished is traced as not visible here.
      engine_.trace().emit("ad", {{"op", "banner_loaded"}, {"banner", int64_t(view->id())}, {"visible", view->visible()}});
      creatives_->updateBanner(*view, personalised());
      post([ref] {
        if (BannerView* v = ref.get()) v->onLoaded.raise(*v);
      });
    } else {
      // The SDK keeps asking for an unfilled banner, as it refreshes a filled one.
      bannerLoads_.push_back({p.id, t + settings_.retrySeconds});
      // loading_ is left true, so a load() made between attempts does not queue another request.
      engine_.trace().emit("ad", {{"op", "banner_no_fill"}, {"banner", int64_t(view->id())}});
      AdError error{AdErrorCode::NoFill, {}};
      post([ref, error] {
        if (BannerView* v = ref.get()) v->onFailedToLoad.raise(*v, error);
      });
    }
  }
}

void Mediation::bannerVisibilityChanged(BannerView& view, const char* op) {
  engine_.trace().emit("ad", {{"op", op}, {"banner", int64_t(view.id())}, {"visible", view.visible()}});
  // A view that has not loaded has nothing to draw yet; its hidden flag takes effect when
  // advanceBanners draws it.
  if (view.loaded()) creatives_->updateBanner(view, personalised());
}

void Mediation::bannerDestroy(BannerView& view) {
  engine_.trace().emit("ad", {{"op", "banner_destroy"}, {"banner", int64_t(view.id())}});
  creatives_->removeBanner(view.id());
  uint32_t id = view.id();
  // Drops the pending load too, so no fill is drawn for a view that is gone.
  bannerLoads_.erase(std::remove_if(bannerLoads_.begin(), bannerLoads_.end(), [id](const PendingLoad& p) { return p.id == id; }),
                     bannerLoads_.end());
  // Empties every Ref, so notifications already queued for this view find null and do nothing.
  view.lifetime_.end();
  for (size_t i = 0; i < banners_.size(); ++i) {
    if (banners_[i].get() != &view) continue;
    // The object outlives this call, because destroy() may be running inside one of the view's own
    // handlers.
    graveyard_.push_back(std::move(banners_[i]));
    banners_.erase(banners_.begin() + long(i));
    return;
  }
}

void Mediation::bannerTapped(uint32_t id) {
  for (auto& b : banners_) {
    // A tap counts only on a banner that is loaded, not hidden and not destroyed.
    if (b->id() != id || !b->visible()) continue;
    engine_.trace().emit("ad", {{"op", "banner_click"}, {"banner", int64_t(id)}});
    // A test ad's landing page is empty: it opens and is left again straight away.
    eng::Ref<BannerView> ref(b.get());
    post([ref] {
      if (BannerView* v = ref.get()) v->onOpened.raise(*v);
    });
    // Posted separately after the opening, so if an onOpened handler destroys the view, this Ref
    // is empty and onClosed is skipped.
    post([ref] {
      if (BannerView* v = ref.get()) v->onClosed.raise(*v);
    });
  }
}

// ---- frame

void Mediation::beginFrame() {
  graveyard_.clear();
  double t = now();
  if (state_ == State::Initializing && t >= initAt_) finishInitialization();
  if (state_ == State::Ready) {
    advanceSlot(interstitial_, false, t);
    advanceSlot(rewarded_, true, t);
    advanceBanners(t);
  }
  advanceFullScreen(t);
  // Back (Escape) belongs to the ad while it is up: it leaves the ad once the ad offers its close,
  // and does nothing before, as on a phone.
  if (fullScreen_ && fullScreen_->closeShown && engine_.input().takeOverlayButton("Cancel")) closeFullScreenAd();
  // Handlers that post again are delivered next frame, so one frame never loops on itself.
  std::vector<std::function<void()>> batch;
  batch.swap(queue_);
  for (auto& n : batch) n();
}

const char* stateText(Mediation::State state) {
  switch (state) {
    case Mediation::State::NotInitialized: return "not_initialized";
    case Mediation::State::AwaitingConsent: return "awaiting_consent";
    case Mediation::State::Initializing: return "initializing";
    case Mediation::State::Ready: return "ready";
    case Mediation::State::Failed: return "failed";
  }
  // Fallback for a value outside the enum.
  return "not_initialized";
}

}  // namespace sdk::mediation
