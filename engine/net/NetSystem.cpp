#include "engine/net/NetSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/net/WebRequestInternal.h"

namespace eng {

NetSystem::Impl::Impl(Engine& e) : engine(e) {
  // Reference-counted by curl and thread-safe since 7.84, so several systems in a row are fine.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi = curl_multi_init();
}

NetSystem::Impl::~Impl() {
  cancelAll(net::kAbortedText);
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
  curl_multi_perform(multi, &running);
}

void NetSystem::Impl::poll() {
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
    CURL* easy = msg->easy_handle;
    CURLcode code = msg->data.result;
    auto it = std::find_if(inFlight.begin(), inFlight.end(),
                           [&](const WebRequestPtr& r) { return r->internal_ && r->internal_->easy == easy; });
    curl_multi_remove_handle(multi, easy);
    if (it == inFlight.end()) continue;
    WebRequestPtr req = std::move(*it);
    inFlight.erase(it);
    req->internal_->poller = nullptr;
    net::completeTransfer(*req, code, &engine);
  }
}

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
  if (impl_->down.exchange(down) == down) return;
  if (down && std::this_thread::get_id() == impl_->mainThread) impl_->cancelAll(net::kNetworkDownText);
}

bool NetSystem::networkDown() const { return impl_->down; }

}  // namespace eng
