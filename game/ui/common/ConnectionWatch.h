#pragma once
// The connection watch both screen controllers run while their scene is up:
// probe requests at a steady pace, and on the first failure the connection-lost
// alert. Dismissing the alert starts a new watch, so a network that is still
// down brings the alert back at the next failed probe; every watch first lets the
// player play a while after a dismissal, so an offline player is not nagged.
//
// A controller holds one watch as a member, starts it when it first runs and
// stops it when disabled. The probes run as timed sequences of that controller,
// so they end with its object.
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "sdk/alert/AlertPopup.h"

namespace eng {
class Component;
}

class ConnectionWatch {
 public:
  static constexpr const char* kAlertTitle = "No Internet Connection";
  static constexpr const char* kAlertMessage = "Check Your Internet Connection And Try Again.";
  /// Longest wait for one probe, seconds of real time (unless the app info sets its own); a probe
  /// that takes longer counts as a lost connection. Short, so a dead network is noticed soon;
  /// long enough for a slow name lookup.
  static constexpr double kProbeTimeoutSeconds = 4;
  /// Real seconds from one probe's start to the next one's (typical 5): a probe server sees a
  /// player's game as a trickle, not a request a frame. Shorter only costs traffic.
  static constexpr double kProbeIntervalSeconds = 5;
  /// Real seconds after the player dismissed the alert before any watch's next probe (this
  /// scene's or the next one's), so the next alert comes at least this long after the last one
  /// was closed.
  static constexpr double kQuietAfterDismissSeconds = 30;
  /// A probe that timed out with fewer frames than this run meanwhile timed out on the game's own stall.
  static constexpr int kStalledFrames = 20;

  /// `owner` runs the probes; it must outlive this watch (make the watch its member).
  explicit ConnectionWatch(eng::Component& owner) : owner_(owner) {}
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  /// Starts a watch on the owner (replacing one still running); does nothing while the owner is inactive or disabled.
  void start();
  /// Lets the running watch end at its next turn (the probe in flight still completes).
  void stop() { isCheckInternet = false; }
  /// Whether the watch keeps probing.
  bool running() const { return isCheckInternet; }
  /// The connection-lost alert this watch has up, or nullptr.
  sdk::AlertPopup* shownAlert() const { return alert.get(); }

 private:
  eng::Task CheckInternetConnection(double quietSeconds);
  void ShowNativeAlert();
  void OnAlertCompleteHandler(int buttonIndex);

  eng::Component& owner_;
  /// The probe loop last started, so a restart never leaves two loops running.
  eng::CoroutineId loop_ = 0;
  eng::Ref<sdk::AlertPopup> alert;
  bool isCheckInternet = false;
};
