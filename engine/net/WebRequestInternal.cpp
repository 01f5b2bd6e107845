/*
 * Takes one libcurl easy handle from setup to a final WebResult. prepareTransfer() sets the
 * options and callbacks, and during the transfer the callbacks fill the request's body and status
 * line. completeTransfer() then turns curl's code and the HTTP status into a result, and a picture
 * body goes on to a decode that ends in finishPicture(). Failures without a usable answer go
 * through failTransfer(). The per-transfer state lives in internal_, so whatever is needed from it
 * must be read before releaseHandle() drops it.
 */
#include "engine/net/WebRequestInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/CompressedPicture.h"
#include "engine/net/PictureDecoder.h"

namespace eng {

// The easy handle goes first because it may still point at the header list, which curl does not
// copy.
WebRequest::Internal::~Internal() {
  if (easy) curl_easy_cleanup(easy);
  if (headers) curl_slist_free_all(headers);
}

namespace net {

namespace {

/// Requests without their own time-out give up after this long, seconds.
constexpr double kDefaultTimeoutSeconds = 60;
/// Redirects followed before the request fails; enough for http -> https -> canonical host.
constexpr long kMaxRedirects = 5;

// curl calls this once per piece of the body. A body of exactly the limit passes: with 16,777,000
// bytes held, a piece of 216 is kept and one of 217 is refused.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* req = static_cast<WebRequest*>(user);
  const size_t n = size * count;
  // Refuse rather than buffer: returning short makes curl abort with CURLE_WRITE_ERROR.
  if (req->body_.size() + n > NetLimits::kMaxBodyBytes) {
    req->internal_->tooLarge = true;
    return 0;
  }
  req->body_.append(data, n);
  return n;
}

// Runs for each header line of each response, so after a redirect the last status line is the one
// that stays. Trimming the end also matters to httpErrorText(), which counts spaces: "HTTP/2 404 "
// must become "HTTP/2 404".
size_t readHeader(char* data, size_t size, size_t count, void* user) {
  auto* internal = static_cast<WebRequest::Internal*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    internal->statusLine.assign(line);
  }
  return n;
}

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which failureText() reports as
// the network being down while the flag is still set.
int checkNetworkDown(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* internal = static_cast<WebRequest::Internal*>(user);
  return internal->networkDown && internal->networkDown->load() ? 1 : 0;
}

// Codes outside the list fall back to their class: 418 gives "Client Error", 520 gives "Server
// Error".
const char* reasonPhrase(long code) {
  switch (code) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return code < 500 ? "Client Error" : "Server Error";
  }
}

/// "HTTP/1.1 404 Not Found"; HTTP/2 sends no reason phrase, so one is supplied.
std::string httpErrorText(const WebRequest::Internal& in, long code) {
  std::string line = in.statusLine;
  if (line.empty()) line = "HTTP/1.1 " + std::to_string(code);
  // Fewer than two spaces means no reason phrase: "HTTP/2 404" has one and becomes "HTTP/2 404 Not
  // Found", while "HTTP/1.1 404 Not Found" is left as it is.
  if (std::count(line.begin(), line.end(), ' ') < 2) line += std::string(" ") + reasonPhrase(code);
  return line;
}

// Cases that break out, and codes not listed, end at curl's own detail text, or at its general
// text for the code if the buffer is empty. The buffer is part of Internal, so call this before
// the handle is released.
std::string failureText(const WebRequest::Internal& in, CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return "Connection to destination host was dropped";
    case CURLE_FILESIZE_EXCEEDED:
      return "Response body larger than " + std::to_string(NetLimits::kMaxBodyBytes) + " bytes";
    case CURLE_TOO_MANY_REDIRECTS: return "Too many redirects";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_URL_MALFORMAT: return "Malformed address";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return std::string("Unable to complete SSL connection") + (in.errorBuffer[0] ? ": " : "") + in.errorBuffer;
    case CURLE_WRITE_ERROR:
      if (in.tooLarge) return "Response body larger than " + std::to_string(NetLimits::kMaxBodyBytes) + " bytes";
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      if (in.networkDown && in.networkDown->load()) return kNetworkDownText;
      break;
    default: break;
  }
  return in.errorBuffer[0] ? std::string(in.errorBuffer) : std::string(curl_easy_strerror(code));
}

// Call it once result_ is final, since that picks the fields: a ConnectionError has no status to
// report, and a ProtocolError is traced by its status alone.
void trace(const WebRequest& req, Engine* engine) {
  if (!engine) return;
  if (req.result_ == WebResult::ConnectionError)
    engine->trace().emit("http", {{"url", req.url_}, {"error", req.error_}});
  else if (req.result_ == WebResult::DataError)
    engine->trace().emit("http", {{"url", req.url_}, {"status", int64_t(req.responseCode_)}, {"error", req.error_}});
  else
    engine->trace().emit("http", {{"url", req.url_}, {"status", int64_t(req.responseCode_)}});
}

// When this was the last owner, Internal's destructor frees the curl handle, and references into
// it held by the caller are dead from here on.
void releaseHandle(WebRequest& req) {
  if (req.internal_) req.internal_.reset();
}

}  // namespace

// Needs req.internal_ to exist, with networkDown already set if the transfer is to watch it. It
// only configures the handle; the caller runs the transfer.
bool prepareTransfer(WebRequest& req, double timeoutSeconds) {
  WebRequest::Internal& in = *req.internal_;
  in.easy = curl_easy_init();
  if (!in.easy) {
    failTransfer(req, "Cannot create transfer", Engine::active());
    return false;
  }
  CURL* h = in.easy;
  // Zero or a negative value selects the default, so curl gets 60000 ms; 2.5 s becomes 2500 ms.
  const double timeout = timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds;
  bool ok = true;
  // After the first refused option the rest are skipped and ok stays false. curl_easy_setopt is
  // variadic, so each value must already have the exact type curl reads, hence the 1L, long and
  // curl_off_t below.
  auto set = [&](CURLoption opt, auto value) { ok = ok && curl_easy_setopt(h, opt, value) == CURLE_OK; };
  set(CURLOPT_URL, req.url_.c_str());
  set(CURLOPT_PRIVATE, static_cast<void*>(&req));
  set(CURLOPT_ERRORBUFFER, in.errorBuffer);
  // Signals would hit whatever thread the game runs; the threaded resolver needs none.
  set(CURLOPT_NOSIGNAL, 1L);
  // An address typed by a player or served by a catalogue must not reach file://, ftp:// and the like.
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // A proxy from the environment must never see local test and tool servers.
  set(CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  set(CURLOPT_TIMEOUT_MS, long(timeout * 1000));
  // Announced sizes are refused before any byte is read; chunked bodies stop in writeBody.
  set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(NetLimits::kMaxBodyBytes));
  set(CURLOPT_WRITEFUNCTION, writeBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&req));
  set(CURLOPT_HEADERFUNCTION, readHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&in));
  set(CURLOPT_USERAGENT, "SchoolMissions-Engine/1.0");
  // curl leaves its progress callback off by default, so it has to be switched on as well as set.
  if (in.networkDown) {
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, checkNetworkDown);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&in));
  }
  if (!ok) {
    // This releases Internal, so h and in must not be used afterwards.
    failTransfer(req, "Cannot set up transfer", Engine::active());
    return false;
  }
  return true;
}

// A returned job means the request is still in progress and the caller must pass the decode to
// finishPicture(). With null the request is already finished and traced.
std::shared_ptr<PictureJob> completeTransfer(WebRequest& req, CURLcode code, Engine* engine, PictureQueue* pictures) {
  WebRequest::Internal& in = *req.internal_;
  long status = 0;
  // Stays 0 if no response arrived.
  curl_easy_getinfo(in.easy, CURLINFO_RESPONSE_CODE, &status);
  // A body over the limit still came with an answer: the server spoke, and what it said is
  // unusable. That is a data error (or the HTTP error its status says), not a lost connection.
  const bool overLimit = code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && in.tooLarge);
  // A 200 with an oversized body ends here as a DataError that keeps its status. A 404 with one
  // passes both checks and becomes a ProtocolError with an empty body.
  if (overLimit && status > 0 && status < 400) {
    req.responseCode_ = status;
    req.result_ = WebResult::DataError;
    req.error_ = failureText(in, code);
    req.body_.clear();
    releaseHandle(req);
    trace(req, engine);
    return nullptr;
  }
  // Other curl errors count as no answer even if a status came in: a 200 cut off halfway loses its
  // partial body and its status.
  if (code != CURLE_OK && !(overLimit && status >= 400)) {
    failTransfer(req, failureText(in, code), engine);
    return nullptr;
  }
  if (overLimit) req.body_.clear();
  req.responseCode_ = status;
  // Worked out now because kind goes away with the handle. An error status is never decoded,
  // whatever body was asked for.
  const bool picture = in.kind == BodyKind::Picture && status < 400;
  if (status >= 400) {
    req.result_ = WebResult::ProtocolError;
    req.error_ = httpErrorText(in, status);
  } else if (!picture) {
    req.result_ = WebResult::Success;
  }
  releaseHandle(req);
  if (!picture) {
    trace(req, engine);
    return nullptr;
  }
  // submit() gets a copy of the body; the request keeps its own, which finishPicture() may need
  // for keeping the picture compressed. Tracing waits until then too.
  if (pictures) return pictures->submit(req.body_, req.url_);
  const PictureLimits limits = pictureLimits();
  finishPicture(req, decodePicture(req.body_, limits, req.url_), engine, limits.seconds);
  return nullptr;
}

// The other limits keep their defaults; the 64 MiB for pixels is just what 4096 x 4096 at 4 bytes
// each takes.
PictureLimits pictureLimits() {
  PictureLimits limits;
  limits.maxSide = NetLimits::kMaxPictureSide;
  limits.seconds = NetLimits::kPictureDecodeSeconds;
  return limits;
}

// The status was stored by completeTransfer(), so only the result, texture or error are settled
// here.
void finishPicture(WebRequest& req, DecodedPicture picture, Engine* engine, double budgetSeconds,
                   const std::weak_ptr<PictureQueue>& workers) {
  if (picture.texture) {
    req.texture_ = std::move(picture.texture);
    req.result_ = WebResult::Success;
    if (req.keepsPictureCompressed()) {
      PictureLimits limits = pictureLimits();
      limits.seconds = budgetSeconds;
      keepCompressedUntilDrawn(*req.texture_, req.body_, limits, workers);
    }
  } else {
    req.error_ = std::move(picture.error);
    req.result_ = WebResult::DataError;
    if (picture.timedOut && engine) {
      char budget[32];
      // %g prints a budget of 2.0 as "2", without trailing zeros.
      std::snprintf(budget, sizeof budget, "%g", budgetSeconds);
      engine->log().warning("Picture " + req.url_ + " was not decoded within " + budget + " s and is dropped");
    }
  }
  trace(req, engine);
}

// Clears status, body and texture so that no part of an answer remains beside a ConnectionError.
// It also works when internal_ is already gone.
void failTransfer(WebRequest& req, std::string error, Engine* engine) {
  req.result_ = WebResult::ConnectionError;
  req.responseCode_ = 0;
  req.body_.clear();
  req.texture_.reset();
  req.error_ = std::move(error);
  releaseHandle(req);
  trace(req, engine);
}

}  // namespace net
}  // namespace eng
