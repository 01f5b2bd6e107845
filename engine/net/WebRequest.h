#pragma once
// HTTP requests (libcurl underneath). Asynchronous requests are polled once per
// frame by the NetSystem and can be awaited from a timed sequence; blocking ones
// return when finished. TLS verification is always on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/Texture.h"

namespace eng {

enum class WebResult {
  InProgress,
  Success,          ///< answered with a status below 400
  ProtocolError,    ///< answered with an HTTP error status (>= 400)
  ConnectionError,  ///< no answer: no network, name lookup, refused, time-out, dropped
  DataError,        ///< answered, but the body cannot be used: over the size limit (not kept), or a
                    ///< picture that does not decode
};

class WebRequest {
 public:
  /// Starts an asynchronous GET. `timeoutSeconds` 0 means no limit beyond the engine default (60 s).
  static std::shared_ptr<WebRequest> get(std::string url, double timeoutSeconds = 0);
  /// Starts an asynchronous GET whose body is decoded (PNG/JPEG) into texture() off the main
  /// thread; the request is done once the picture is decoded or dropped.
  static std::shared_ptr<WebRequest> getTexture(std::string url, double timeoutSeconds = 0);
  /// Starts an asynchronous POST of `body` with the given content type.
  static std::shared_ptr<WebRequest> post(std::string url, std::string body,
                                          std::string contentType = "application/json", double timeoutSeconds = 0);
  /// GET that blocks the calling thread until done or `timeoutSeconds` passed.
  static std::shared_ptr<WebRequest> getBlocking(std::string url, double timeoutSeconds);
  /// POST that blocks until done.
  static std::shared_ptr<WebRequest> postBlocking(std::string url, std::string body, std::string contentType,
                                                  double timeoutSeconds);

  const std::string& url() const { return url_; }
  bool isDone() const { return result_ != WebResult::InProgress; }
  WebResult result() const { return result_; }
  /// Failed without an answer.
  bool isNetworkError() const { return result_ == WebResult::ConnectionError; }
  /// Answered with an HTTP error status.
  bool isHttpError() const { return result_ == WebResult::ProtocolError; }
  /// HTTP status, 0 when there was no answer.
  long responseCode() const { return responseCode_; }
  /// Human-readable reason of a failure ("HTTP/1.1 404 Not Found", "Cannot connect to destination host").
  const std::string& error() const { return error_; }
  /// Response body as text (bytes as received).
  const std::string& text() const { return body_; }
  /// Decoded picture of a getTexture request, null otherwise or on failure.
  const TexturePtr& texture() const { return texture_; }
  /// Stops the transfer; the request finishes as a ConnectionError "Request aborted".
  void abort();
  /// Whether the headless runner keeps its virtual clock to the wall clock while this request is
  /// in flight (on by default, so answers arrive at the same game time as in a window). A request
  /// that repeats back to back for the whole run and whose answer moves nothing on turns it off,
  /// or every headless run would be held to wall-clock speed.
  void setHoldsVirtualClock(bool holds) { holdsVirtualClock_ = holds; }
  bool holdsVirtualClock() const { return holdsVirtualClock_; }
  /// For a getTexture request, before it is done: its texture keeps the picture's file instead
  /// of its pixels until the renderer first draws it, when the picture workers decode it again
  /// and it shows once they are done; for a picture that may wait long to be shown. Width and
  /// height are there as usual. Only asynchronous requests keep it so.
  void setKeepsPictureCompressed(bool keeps) { keepsPictureCompressed_ = keeps; }
  bool keepsPictureCompressed() const { return keepsPictureCompressed_; }

  // Filled in by the network layer.
  struct Internal;
  std::shared_ptr<Internal> internal_;
  std::string url_;
  WebResult result_ = WebResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  TexturePtr texture_;
  bool holdsVirtualClock_ = true;
  bool keepsPictureCompressed_ = false;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

/// Awaitable: `co_await waitForRequest(req);` resumes once the request is done.
inline WaitUntil waitForRequest(WebRequestPtr req) {
  return WaitUntil([req] { return req->isDone(); });
}

/// Limits shared by every request.
struct NetLimits {
  /// A body larger than this is not buffered: the request ends as a DataError with an empty body
  /// (an HTTP error status stays a ProtocolError).
  static constexpr size_t kMaxBodyBytes = 16u << 20;
  /// Pictures wider or taller than this are refused (DataError).
  static constexpr int kMaxPictureSide = 4096;
  /// A picture not decoded within this many seconds of wall-clock time is dropped (DataError,
  /// one warning line). Decoding runs beside the frame loop, which never waits for it.
  static constexpr double kPictureDecodeSeconds = 2.0;
};

}  // namespace eng
