#include "game/ui/common/ConnectionWatch.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"

namespace {

// When the player last closed a connection-lost alert, on the real-time clock. It sits on an
// object that survives scene loads, so the quiet spell after a dismissal in the menus also
// holds in the level that the player then starts (whose watch is a new one).
class LastAlertDismissal final : public eng::Component {
 public:
  double at = 0;
};

double quietLeft(eng::Engine& engine, double now) {
  const LastAlertDismissal* last = engine.findObjectOfType<LastAlertDismissal>();
  return last ? std::max(0.0, last->at + ConnectionWatch::kQuietAfterDismissSeconds - now) : 0.0;
}

void rememberDismissal(eng::Engine& engine, double now) {
  LastAlertDismissal* last = engine.findObjectOfType<LastAlertDismissal>();
  if (!last) {
    eng::Object& o = engine.createObject("ConnectionAlertDismissal");
    o.markPersistent();
    last = &o.addComponent<LastAlertDismissal>();
  }
  last->at = now;
}

}  // namespace

ConnectionWatch::~ConnectionWatch() {
  // The alert can outlive its watch (the player dismisses it after the controller is gone).
  if (sdk::AlertPopup* a = alert.get()) a->onComplete.remove(this, &ConnectionWatch::OnAlertCompleteHandler);
}

void ConnectionWatch::start() {
  // A dismissal that reaches a controller whose object is inactive has nothing to run on.
  if (!owner_.isActiveAndEnabled()) return;
  // A replay plays what happened without the outside world: no connection to lose, no alert over
  // the presses it replays.
  if (owner_.engine().tape().playing()) return;
  if (loop_) owner_.stopCoroutine(loop_);
  eng::Engine& engine = owner_.engine();
  loop_ = owner_.startCoroutine(CheckInternetConnection(quietLeft(engine, engine.time().realtimeSinceStartup)));
}

eng::Task ConnectionWatch::CheckInternetConnection(double quietSeconds) {
  isCheckInternet = true;
  // Real time throughout: the objective and the pause dialogs stop the game's clock, not the watch.
  if (quietSeconds > 0) co_await eng::WaitForSecondsRealtime(quietSeconds);
  while (isCheckInternet) {
    // Only whether an answer came matters; the body is not read.
    const eng::AppInfo& info = owner_.engine().app().info();
    const double timeout = info.probeTimeoutSeconds > 0 ? info.probeTimeoutSeconds : kProbeTimeoutSeconds;
    eng::WebRequestPtr probe = eng::WebRequest::get(info.probeUrl, timeout);
    // A headless run's clock waits for the answer as a window's would: at one probe every few
    // seconds that costs a round trip now and then, and a script sees the alert when a player would.
    const eng::Time& time = owner_.engine().time();
    const int64_t sentFrame = time.frameCount;
    const double sentAt = time.realtimeSinceStartup;
    co_await eng::waitForRequest(probe);
    // Requests move on between frames. A time-out that only a few frames lived through was the
    // game itself stalling (a scene's first frame bakes its lighting, on a slow machine for longer
    // than the time-out), not the network: the answer was waiting unread. Ask again.
    const bool stalled = time.frameCount - sentFrame < kStalledFrames &&
                         time.realtimeSinceStartup - sentAt >= timeout * 0.9;
    if (probe->result() != eng::WebResult::Success && !stalled) {
      isCheckInternet = false;
      ShowNativeAlert();
      co_return;
    }
    const double nextAt = sentAt + kProbeIntervalSeconds;
    if (time.realtimeSinceStartup < nextAt) co_await eng::WaitForSecondsRealtime(nextAt - time.realtimeSinceStartup);
    else co_await eng::WaitForEndOfFrame();
  }
}

void ConnectionWatch::ShowNativeAlert() {
  alert = sdk::AlertPopup::Show(owner_.engine(), kAlertTitle, kAlertMessage);
  if (sdk::AlertPopup* a = alert.get()) a->onComplete.add(this, &ConnectionWatch::OnAlertCompleteHandler);
}

void ConnectionWatch::OnAlertCompleteHandler(int /*buttonIndex*/) {
  if (sdk::AlertPopup* a = alert.get()) a->onComplete.remove(this, &ConnectionWatch::OnAlertCompleteHandler);
  alert.reset();
  rememberDismissal(owner_.engine(), owner_.engine().time().realtimeSinceStartup);
  start();
}
