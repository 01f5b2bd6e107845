#pragma once
// Private to engine/net: the libcurl side of a WebRequest. Nothing outside this
// folder includes it, so curl stays out of every header the game sees.
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/NetSystem.h"
#include "engine/net/PictureQueue.h"
#include "engine/net/WebRequest.h"

namespace eng {

class Engine;

/// What kind of body the caller wants back.
enum class BodyKind { Text, Picture };

struct WebRequest::Internal {
  Internal() = default;
  ~Internal();
  Internal(const Internal&) = delete;
  Internal& operator=(const Internal&) = delete;

  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  /// Kept alive here because curl reads the POST body from our memory.
  std::string postBody;
  BodyKind kind = BodyKind::Text;
  /// Last status line seen ("HTTP/1.1 404 Not Found"); redirects overwrite it.
  std::string statusLine;
  /// Set by the write callback when the body passed NetLimits::kMaxBodyBytes.
  bool tooLarge = false;
  /// The system polling this transfer, null for blocking requests and once finished.
  NetSystem::Impl* poller = nullptr;
  /// Set when the network goes down under a blocking transfer (checked from curl's progress callback).
  const std::atomic<bool>* networkDown = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

/// The NetSystem's transfer machinery: one curl multi handle driving every
/// asynchronous request, polled from beginFrame on the main thread.
struct NetSystem::Impl {
  explicit Impl(Engine& e);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  /// Hands a prepared request to the multi handle (or fails it while the network is down).
  void start(const WebRequestPtr& req);
  /// Moves finished transfers to their requests.
  void poll();
  /// Fails one in-flight request without an answer.
  void cancel(WebRequest& req, const char* error);
  /// Fails every in-flight request without an answer.
  void cancelAll(const char* error);
  /// Finishes the requests whose pictures are decoded, and drops those past their budget.
  void collectPictures();

  /// A picture request that has its answer and waits for its decode.
  struct Decoding {
    WebRequestPtr request;
    std::shared_ptr<PictureJob> job;
  };

  Engine& engine;
  CURLM* multi = nullptr;
  /// Owned here until done, so a caller may drop its pointer without leaking the transfer.
  std::vector<WebRequestPtr> inFlight;
  /// Read by blocking transfers from curl's progress callback, and by poll().
  std::atomic<bool> down{false};
  /// The thread that polls; only it may touch `inFlight` and `decoding`.
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<Decoding> decoding;
  /// Declared last: its destructor joins the workers after every job was cancelled. Shared
  /// with the pictures kept compressed, which hold it weakly and decode there when drawn.
  std::shared_ptr<PictureQueue> pictures = std::make_shared<PictureQueue>(kPictureWorkers);
  /// Two: the three kinds of promotion pictures arrive together, and one hostile picture
  /// should not hold the others back for its whole budget.
  static constexpr int kPictureWorkers = 2;
};

namespace net {

/// Text of a request that fails because the network is down (simulated or real).
inline constexpr const char* kNetworkDownText = "Cannot resolve destination host";
/// Text of a request made while no NetSystem exists.
inline constexpr const char* kNoNetworkText = "network unavailable";
inline constexpr const char* kAbortedText = "Request aborted";

/// Creates and configures the easy handle of `req` (url, limits, protocols, time-out, body).
/// Returns false with the request finished as a ConnectionError when curl refuses the setup.
bool prepareTransfer(WebRequest& req, double timeoutSeconds);

/// Completes `req` from curl's outcome: reads the status, traces the result through `engine`
/// (may be null) and frees the easy handle. A picture body is decoded at once, or, with
/// `pictures`, queued there: the request then stays in progress and the job is returned.
std::shared_ptr<PictureJob> completeTransfer(WebRequest& req, CURLcode code, Engine* engine,
                                             PictureQueue* pictures = nullptr);

/// Limits of a downloaded picture: the engine's side and time budget.
PictureLimits pictureLimits();

/// Completes a picture request from its decode, and traces it; a decode that ran out of its
/// `budgetSeconds` writes one warning line. A picture kept compressed decodes on `workers`
/// when drawn (none: it keeps its pixels).
void finishPicture(WebRequest& req, DecodedPicture picture, Engine* engine, double budgetSeconds,
                   const std::weak_ptr<PictureQueue>& workers = {});

/// Completes `req` without an answer (network down, aborted, no system) and traces it.
void failTransfer(WebRequest& req, std::string error, Engine* engine);

}  // namespace net
}  // namespace eng
