#include "game/ui/common/ConnectionWatch.h"

#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"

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
  loop_ = owner_.startCoroutine(CheckInternetConnection());
}

eng::Task ConnectionWatch::CheckInternetConnection() {
  isCheckInternet = true;
  while (isCheckInternet) {
    // Only whether an answer came matters; the body is not read.
    eng::WebRequestPtr probe =
        eng::WebRequest::get(owner_.engine().app().info().probeUrl, kProbeTimeoutSeconds);
    // The probe repeats for as long as the screen lives: it must not hold a headless run to wall-clock speed.
    probe->setHoldsVirtualClock(false);
    const eng::Time& time = owner_.engine().time();
    const int64_t sentFrame = time.frameCount;
    const double sentAt = time.realtimeSinceStartup;
    co_await eng::waitForRequest(probe);
    // Requests move on between frames. A time-out that only a few frames lived through was the
    // game itself stalling (a scene's first frame bakes its lighting, on a slow machine for longer
    // than the time-out), not the network: the answer was waiting unread. Ask again.
    const bool stalled = time.frameCount - sentFrame < kStalledFrames &&
                         time.realtimeSinceStartup - sentAt >= kProbeTimeoutSeconds * 0.9;
    if (probe->result() != eng::WebResult::Success && !stalled) {
      isCheckInternet = false;
      ShowNativeAlert();
    }
    co_await eng::WaitForEndOfFrame();
  }
}

void ConnectionWatch::ShowNativeAlert() {
  alert = sdk::AlertPopup::Show(owner_.engine(), kAlertTitle, kAlertMessage);
  if (sdk::AlertPopup* a = alert.get()) a->onComplete.add(this, &ConnectionWatch::OnAlertCompleteHandler);
}

void ConnectionWatch::OnAlertCompleteHandler(int /*buttonIndex*/) {
  if (sdk::AlertPopup* a = alert.get()) a->onComplete.remove(this, &ConnectionWatch::OnAlertCompleteHandler);
  alert.reset();
  start();
}
