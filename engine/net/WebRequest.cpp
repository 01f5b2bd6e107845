/*
 * Turns the public GET and POST calls into a RequestSpec, builds a request with its curl handle
 * from it, and then runs it in one of two ways. Asynchronous requests are handed to the active
 * NetSystem, which finishes them over later frames; blocking ones run curl on the calling thread
 * and return finished. Failures on the way come back as a finished request rather than a null
 * pointer, so callers can check isDone and error in each case.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/net/WebRequestInternal.h"

namespace eng {

namespace {

struct RequestSpec {
  std::string url;
  BodyKind kind = BodyKind::Text;
  bool post = false;
  std::string body;
  std::string contentType;
  double timeoutSeconds = 0;
};

/// Builds the request and its curl handle; null `net` or a refused setup leaves it finished.
WebRequestPtr makeRequest(RequestSpec spec, NetSystem* net, bool blocking) {
  auto req = std::make_shared<WebRequest>();
  req->url_ = std::move(spec.url);
  if (!net) {
    net::failTransfer(*req, net::kNoNetworkText, Engine::active());
    return req;
  }
  req->internal_ = std::make_shared<WebRequest::Internal>();
  WebRequest::Internal& in = *req->internal_;
  in.kind = spec.kind;
  // Only a blocking request gets a pointer to the down flag, because it is never in the
  // NetSystem's list and cancelAll cannot reach it.
  if (blocking) in.networkDown = &net->impl().down;
  if (!net::prepareTransfer(*req, spec.timeoutSeconds)) return req;
  if (spec.post) {
    // curl does not copy the data given as POSTFIELDS, so the body moves into Internal first and
    // stays there for the whole transfer. The header list has to outlive the transfer too.
    in.postBody = std::move(spec.body);
    in.headers = curl_slist_append(nullptr, ("Content-Type: " + spec.contentType).c_str());
    curl_easy_setopt(in.easy, CURLOPT_POST, 1L);
    curl_easy_setopt(in.easy, CURLOPT_POSTFIELDS, in.postBody.data());
    // The explicit size lets a body contain zero bytes, which would otherwise end it early.
    curl_easy_setopt(in.easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(in.postBody.size()));
    curl_easy_setopt(in.easy, CURLOPT_HTTPHEADER, in.headers);
  }
  return req;
}

WebRequestPtr startAsync(RequestSpec spec) {
  NetSystem* net = NetSystem::active();
  WebRequestPtr req = makeRequest(std::move(spec), net, false);
  // A null net has already left the request finished, so this check also guards the dereference.
  if (!req->isDone()) net->impl().start(req);
  return req;
}

WebRequestPtr runBlocking(RequestSpec spec) {
  NetSystem* net = NetSystem::active();
  WebRequestPtr req = makeRequest(std::move(spec), net, true);
  if (req->isDone()) return req;
  Engine* engine = &net->impl().engine;
  if (net->networkDown()) {
    net::failTransfer(*req, net::kNetworkDownText, engine);
    return req;
  }
  CURLcode code = curl_easy_perform(req->internal_->easy);
  // No picture queue is passed: the blocking calls ask for text only.
  net::completeTransfer(*req, code, engine);
  return req;
}

RequestSpec getSpec(std::string url, BodyKind kind, double timeoutSeconds) {
  RequestSpec spec;
  spec.url = std::move(url);
  spec.kind = kind;
  spec.timeoutSeconds = timeoutSeconds;
  return spec;
}

RequestSpec postSpec(std::string url, std::string body, std::string contentType, double timeoutSeconds) {
  RequestSpec spec = getSpec(std::move(url), BodyKind::Text, timeoutSeconds);
  spec.post = true;
  spec.body = std::move(body);
  spec.contentType = std::move(contentType);
  return spec;
}

}  // namespace

WebRequestPtr WebRequest::get(std::string url, double timeoutSeconds) {
  return startAsync(getSpec(std::move(url), BodyKind::Text, timeoutSeconds));
}

WebRequestPtr WebRequest::getTexture(std::string url, double timeoutSeconds) {
  return startAsync(getSpec(std::move(url), BodyKind::Picture, timeoutSeconds));
}

WebRequestPtr WebRequest::post(std::string url, std::string body, std::string contentType, double timeoutSeconds) {
  return startAsync(postSpec(std::move(url), std::move(body), std::move(contentType), timeoutSeconds));
}

WebRequestPtr WebRequest::getBlocking(std::string url, double timeoutSeconds) {
  return runBlocking(getSpec(std::move(url), BodyKind::Text, timeoutSeconds));
}

WebRequestPtr WebRequest::postBlocking(std::string url, std::string body, std::string contentType,
                                       double timeoutSeconds) {
  return runBlocking(postSpec(std::move(url), std::move(body), std::move(contentType), timeoutSeconds));
}

void WebRequest::abort() {
  // The poller is set only while the request is in the NetSystem's transfer list, so this does
  // nothing for blocking requests or once the transfer has ended.
  if (isDone() || !internal_ || !internal_->poller) return;
  internal_->poller->cancel(*this, net::kAbortedText);
}

}  // namespace eng
