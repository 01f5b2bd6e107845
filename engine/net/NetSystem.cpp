/*
 * Drives asynchronous web requests through one curl multi handle, advanced once at the start of
 * every frame. A started request sits in `inFlight` until curl reports it done; if its completion
 * hands back a picture job, it moves to `decoding` and stays there until the job finishes or runs
 * overdue. Both lists hold shared pointers, so a request lives at least as long as its entry. They
 * have no lock: other threads only flip the `down` flag, which the next poll acts on.
 */
#include "engine/net/NetSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/net/WebRequestInternal.h"

namespace eng {

NetSystem::Impl::Impl(Engine& e) : engine(e) {
  pictures->limits = net::pictureLimits();
  // Reference-counted by curl and thread-safe since 7.84, so several systems in a row are fine.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi = curl_multi_init();
}

// Transfers are taken off the multi handle before it is cleaned up, and pending decodes are told
// to stop before their requests fail.
NetSystem::Impl::~Impl() {
  cancelAll(net::kAbortedText);
  std::vector<Decoding> unfinished;
  unfinished.swap(decoding);
  for (auto& d : unfinished) {
    d.job->cancel = true;
    net::failTransfer(*d.request, net::kAbortedText, &engine);
  }
  if (multi) curl_multi_cleanup(multi);
  curl_global_cleanup();
}

void NetSystem::Impl::start(const WebRequestPtr& req) {
  if (down) {
    net::failTransfer(*req, net::kNetworkDownText, &engine);
    return;
  }
  if (!multi || curl_multi_add_handle(multi, req->internal_->easy) != CURLM_OK) {
    net::failTransfer(*req, "Cannot start transfer", &engine);
    return;
  }
  req->internal_->poller = this;
  inFlight.push_back(req);
  // Starts connecting now rather than a frame later; completions are collected in poll().
  int running = 0;
  // A transfer that ends already in this call still stays in `inFlight` until the next poll reads
  // its message.
  curl_multi_perform(multi, &running);
}

void NetSystem::Impl::poll() {
  // Runs before the early returns, since pictures may still be decoding when no transfer is left
  // or the network is down.
  collectPictures();
  if (inFlight.empty()) return;
  if (down) {  // set from another thread since the last frame
    cancelAll(net::kNetworkDownText);
    return;
  }
  int running = 0;
  curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Handle and result are copied out first: removing the handle from the multi invalidates
    // `msg`.
    CURL* easy = msg->easy_handle;
    CURLcode code = msg->data.result;
    auto it = std::find_if(inFlight.begin(), inFlight.end(),
                           [&](const WebRequestPtr& r) { return r->internal_ && r->internal_->easy == easy; });
    curl_multi_remove_handle(multi, easy);
    if (it == inFlight.end()) continue;
    WebRequestPtr req = std::move(*it);
    inFlight.erase(it);
    req->internal_->poller = nullptr;
    if (auto job = net::completeTransfer(*req, code, &engine, pictures.get())) decoding.push_back({std::move(req), std::move(job)});
  }
}

void NetSystem::Impl::collectPictures() {
  // A decode stops itself at its budget; the grace only covers a worker that cannot get there.
  constexpr double kGraceSeconds = 0.5;
  for (size_t i = 0; i < decoding.size();) {
    Decoding& d = decoding[i];
    if (d.job->finished.load(std::memory_order_acquire)) {
      net::finishPicture(*d.request, std::move(d.job->result), &engine, d.job->limits.seconds, pictures);
    } else if (d.job->overdue(kGraceSeconds)) {
      // The worker may still be writing `result`, so it is left alone and a fresh timed-out
      // picture is delivered instead.
      d.job->cancel = true;
      DecodedPicture dropped;
      dropped.error = "Picture took too long to decode";
      dropped.timedOut = true;
      net::finishPicture(*d.request, std::move(dropped), &engine, d.job->limits.seconds);
    } else {
      ++i;
      continue;
    }
    // Erasing shifts the next entry into slot `i`, so only the still-waiting branch advances the
    // index.
    decoding.erase(decoding.begin() + std::ptrdiff_t(i));
  }
}

// Does nothing for a request no longer in `inFlight`, such as one whose picture is already
// decoding.
void NetSystem::Impl::cancel(WebRequest& req, const char* error) {
  auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const WebRequestPtr& r) { return r.get() == &req; });
  if (it == inFlight.end()) return;
  WebRequestPtr keep = std::move(*it);  // the caller's pointer may be the last other owner
  inFlight.erase(it);
  curl_multi_remove_handle(multi, keep->internal_->easy);
  keep->internal_->poller = nullptr;
  net::failTransfer(*keep, error, &engine);
}

void NetSystem::Impl::cancelAll(const char* error) {
  std::vector<WebRequestPtr> all;
  // Swapping first leaves `inFlight` empty, so the loop is unaffected if the list changes while
  // requests fail.
  all.swap(inFlight);
  for (auto& req : all) {
    curl_multi_remove_handle(multi, req->internal_->easy);
    req->internal_->poller = nullptr;
    net::failTransfer(*req, error, &engine);
  }
}

NetSystem::NetSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

NetSystem::~NetSystem() = default;

NetSystem* NetSystem::active() {
  Engine* e = Engine::active();
  return e ? e->system<NetSystem>() : nullptr;
}

void NetSystem::beginFrame() { impl_->poll(); }

void NetSystem::setNetworkDown(bool down) {
  // `exchange` returns the old value, so a second call with true stops here and cancels nothing
  // again.
  if (impl_->down.exchange(down) == down) return;
  if (down && std::this_thread::get_id() == impl_->mainThread) impl_->cancelAll(net::kNetworkDownText);
}

bool NetSystem::networkDown() const { return impl_->down; }

void NetSystem::setPictureDecodeSeconds(double seconds) { impl_->pictures->limits.seconds = seconds; }

size_t NetSystem::requestsInFlight() const { return impl_->inFlight.size() + impl_->decoding.size(); }

bool NetSystem::holdsVirtualClock() const {
  for (const auto& r : impl_->inFlight)
    if (r->holdsVirtualClock()) return true;
  for (const auto& d : impl_->decoding)
    if (d.request->holdsVirtualClock()) return true;
  return false;
}

}  // namespace eng
