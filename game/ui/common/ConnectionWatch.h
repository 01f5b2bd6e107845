#pragma once
// The connection watch both screen controllers run while their scene is up:
// probe requests one after another, and on the first failure the connection-lost
// alert. Dismissing the alert starts a new watch, so a network that is still
// down brings the alert back at the next failed probe.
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
  /// Longest wait for one probe, seconds; a probe that takes longer counts as a lost connection.
  static constexpr double kProbeTimeoutSeconds = 10;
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
  eng::Task CheckInternetConnection();
  void ShowNativeAlert();
  void OnAlertCompleteHandler(int buttonIndex);

  eng::Component& owner_;
  /// The probe loop last started, so a restart never leaves two loops running.
  eng::CoroutineId loop_ = 0;
  eng::Ref<sdk::AlertPopup> alert;
  bool isCheckInternet = false;
};
