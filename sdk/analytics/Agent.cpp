/*
 * Turns named game events into batches posted to a collector. Builder settles the settings and
 * hands an Agent to the engine; record then fits, traces and queues each name, while beginFrame
 * sends the oldest events, one batch in flight at a time. batchBody notes the last id, count and
 * size of what it built, and settle relies on those notes to take that batch out of the queue, so
 * no second batch may be built before the first is settled or given up. The quit path runs the
 * same build and settle steps, but blocking and against a deadline.
 */
#include "sdk/analytics/Agent.h"

#include <chrono>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "sdk/analytics/EventName.h"

namespace sdk::analytics {

namespace {

const char* levelText(LogLevel l) {
  switch (l) {
    case LogLevel::Verbose: return "V";
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warn: return "W";
    case LogLevel::Error: return "E";
    case LogLevel::Assert: return "A";
  }
  return "?";
}

// Wall-clock time rather than a steady clock, because a queued event may be uploaded by a later
// run and its time must still mean the same there.
int64_t nowUtcMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The script check comes first, so a run that is both scripted and headless counts as "scripted".
std::string runMode(const eng::Application& app) {
  if (app.scripted()) return "scripted";
  return app.headless() ? "headless" : "played";
}

// queue_ takes its capacity from the member settings_, not from the parameter, which has been
// moved from by then; this needs settings_ to stay declared before queue_.
Agent::Agent(eng::Engine& engine, std::string apiKey, AgentOptions options, AnalyticsSettings settings)
    : engine_(engine),
      apiKey_(std::move(apiKey)),
      options_(options),
      settings_(std::move(settings)),
      queue_(settings_.maxQueuedEvents),
      sessionId_(randomId()),
      mode_(runMode(engine.app())) {
  const std::string& dir = engine_.app().dataDir();
  std::string idError;
  installId_ = installIdIn(dir, &idError);
  if (!idError.empty()) engine_.log().warning("Analytics: install id kept for this run only: " + idError);
  // An empty path makes the queue work in memory only; otherwise this reads back the events
  // earlier runs left unsent.
  QueueOpenReport report = queue_.open(dir.empty() ? std::string() : dir + "/" + kQueueFileName);
  // Damage and failures are written whatever the log options say: they mean lost events.
  if (!report.error.empty()) engine_.log().error("Analytics: cannot keep events on disk: " + report.error);
  if (report.droppedLines)
    engine_.log().warning("Analytics: dropped " + std::to_string(report.droppedLines) +
                          " torn or damaged line(s) of the event queue");
  if (dir.empty()) engine_.log().warning("Analytics: no data folder, events are kept in memory only");
  // Passes through the log filter, so with the default level, Warn, it stays hidden even when
  // logging is on.
  log(LogLevel::Info, "started (crash reporting " + std::string(options_.crashReporting ? "on" : "off") +
                          ", " + std::to_string(report.recovered) + " queued event(s), collector " +
                          (settings_.collectorUrl.empty() ? std::string("none") : settings_.collectorUrl) + ")");
}

// Aborting loses no events: a batch leaves the queue in settle, not when it is sent.
Agent::~Agent() {
  if (inFlight_) inFlight_->abort();
}

Agent* Agent::active() {
  eng::Engine* e = eng::Engine::active();
  return e ? e->system<Agent>() : nullptr;
}

EventRecordStatus Agent::logEvent(std::string_view name) {
  Agent* a = active();
  return a ? a->record(name) : EventRecordStatus::NotStarted;
}

void Agent::log(LogLevel level, std::string_view text) {
  // Higher numbers are more severe: at level Warn (5), an Info line (4) is skipped and an Error
  // line (6) is written.
  if (!options_.logEnabled || int(level) < int(options_.logLevel)) return;
  std::string line = std::string("Analytics/") + levelText(level) + ": " + std::string(text);
  // Warn goes out as info too, told apart by the "W" in its prefix.
  if (level >= LogLevel::Error) engine_.log().error(line);
  else engine_.log().info(line);
}

EventRecordStatus Agent::record(std::string_view rawName) {
  if (rawName.empty()) {
    log(LogLevel::Warn, "event without a name dropped");
    return EventRecordStatus::EmptyName;
  }
  // Fitted before it is traced or queued: what the trace shows is what the collector stores.
  const std::string name = fitEventName(rawName);
  engine_.trace().emit("analytics", {{"event", name}});
  // Without a data folder append reports the event as durable, so the constructor's warning is the
  // one that tells of it.
  QueueAppendResult r = queue_.append(name, nowUtcMs(), sessionId_, mode_);
  if (!r.durable && !warnedNotDurable_) {
    // Once per run: a data folder that cannot be written fails every append alike.
    warnedNotDurable_ = true;
    engine_.log().error("Analytics: events kept in memory only: " + r.error);
  }
  if (r.droppedOldest && !warnedFull_) {
    // Said once per run: a queue that stays full would otherwise repeat it every few events.
    warnedFull_ = true;
    engine_.log().warning("Analytics: event queue full (" + std::to_string(queue_.capacity()) +
                          "), dropping the oldest events");
  }
  log(LogLevel::Verbose, "event logged: " + name);
  return EventRecordStatus::Recorded;
}

// The finished upload is settled before a new one is considered, so after a success the next batch
// can leave in the same frame, while a failure has already moved nextUploadAt_ ahead.
void Agent::beginFrame() {
  if (inFlight_ && inFlight_->isDone()) finishUpload();
  if (!inFlight_ && !settings_.collectorUrl.empty() && !queue_.empty() &&
      engine_.time().realtimeSinceStartup >= nextUploadAt_)
    startUpload();
}

// The batch must not be empty, since its last element is read. Ids are counted per install, so
// "uid" joins both: event 7 of install "ab" becomes "ab-7".
std::string Agent::batchBody(const std::vector<QueuedEvent>& batch) {
  eng::Json events = eng::Json::array();
  const std::string& version = engine_.app().info().version;
  for (const auto& e : batch) {
    eng::Json event = eng::Json::object()
                          .set("id", e.id)
                          .set("name", e.name)
                          .set("uid", installId_ + "-" + std::to_string(e.id))
                          .set("install", installId_)
                          .set("session", e.session)
                          .set("time", e.timeMs)
                          .set("version", version)
                          .set("platform", platform_);
    // Events queued by a build that did not know the mode say nothing rather than guess.
    if (!e.mode.empty()) event.set("mode", e.mode);
    events.push(std::move(event));
  }
  // Ids ascend, so the last one bounds the batch. Removing by id rather than by count stays right
  // when events are added, or a full queue drops its oldest, during the upload.
  inFlightLastId_ = batch.back().id;
  inFlightEvents_ = batch.size();
  std::string text = eng::Json::object().set("apiKey", apiKey_).set("events", std::move(events)).dump();
  inFlightBytes_ = text.size();
  return text;
}

void Agent::startUpload() {
  std::string body = batchBody(queue_.oldest(size_t(settings_.batchSize)));
  inFlight_ = eng::WebRequest::post(settings_.collectorUrl, std::move(body), "application/json",
                                    settings_.uploadTimeoutSeconds);
  log(LogLevel::Debug, "uploading " + std::to_string(inFlightEvents_) + " event(s)");
}

void Agent::finishUpload() {
  eng::WebRequestPtr req = std::move(inFlight_);
  inFlight_.reset();
  if (settle(*req)) {
    // Zero makes the next batch due at once, so a backlog drains without waiting.
    nextUploadAt_ = 0;
    return;
  }
  // A failure at 100 s with retrySeconds 30 holds uploads until 130 s; events recorded meanwhile
  // just queue up.
  nextUploadAt_ = engine_.time().realtimeSinceStartup + settings_.retrySeconds;
  std::string why = req->error().empty() ? "status " + std::to_string(req->responseCode()) : req->error();
  log(LogLevel::Warn, "upload failed (" + why + "), retrying in " + std::to_string(settings_.retrySeconds) + " s");
}

// For example, 204 and 413 both remove the batch, the first as acknowledged and the second as
// refused, while 429, 503 or no answer leave it queued for another try.
bool Agent::settle(const eng::WebRequest& req) {
  const long code = req.responseCode();
  const bool acknowledged = req.result() == eng::WebResult::Success && code >= 200 && code < 300;
  // A client error says this batch will never be taken, however often it is sent: sending it
  // again would hold every later event behind it. Time-outs and rate limits are worth waiting out.
  const bool refused = req.result() == eng::WebResult::ProtocolError && code >= 400 && code < 500 && code != 408 &&
                       code != 429;
  if (!acknowledged && !refused) return false;
  std::string err;
  // A failed file update still counts as settled: the events are already gone from memory. Should
  // the file still hold them, the next start sends them again under the same ids.
  if (!queue_.removeThrough(inFlightLastId_, &err))
    engine_.log().error("Analytics: cannot update the event queue: " + err);
  if (refused)
    engine_.log().warning("Analytics: the collector refused a batch of " + std::to_string(inFlightEvents_) +
                          " event(s), " + std::to_string(inFlightBytes_) + " bytes, with status " +
                          std::to_string(code) + "; dropped it");
  else
    log(LogLevel::Debug, "batch acknowledged");
  return true;
}

void Agent::applicationQuit() {
  if (settings_.collectorUrl.empty()) return;
  // An answer that has already arrived is booked first, so that batch is not sent twice.
  if (inFlight_ && inFlight_->isDone()) finishUpload();
  // An unfinished batch is sent again below: the collector keeps one copy of each event.
  if (inFlight_) inFlight_->abort();
  inFlight_.reset();
  using clock = std::chrono::steady_clock;
  // A steady clock keeps the limit right even if the system time is changed meanwhile.
  const auto deadline = clock::now() + std::chrono::duration<double>(kQuitUploadSeconds);
  size_t sent = 0;
  // Each pass either shortens the queue or leaves the loop. The retry wait in nextUploadAt_ is not
  // observed here, as this is the run's last chance to send.
  while (!queue_.empty()) {
    const double left = std::chrono::duration<double>(deadline - clock::now()).count();
    // Too little time left to hear an answer is better spent letting the program end.
    if (left < 0.05) break;
    std::string body = batchBody(queue_.oldest(size_t(settings_.batchSize)));
    const size_t events = inFlightEvents_;
    // The time-out is the smaller of the time left and the configured one: 0.6 s left with 20 s
    // configured gives 0.6 s. A configured value of zero or less leaves just the time left.
    eng::WebRequestPtr req = eng::WebRequest::postBlocking(settings_.collectorUrl, std::move(body), "application/json",
                                                           std::min(left, settings_.uploadTimeoutSeconds > 0
                                                                              ? settings_.uploadTimeoutSeconds
                                                                              : left));
    if (!settle(*req)) break;
    // Counts events that left the queue, refused ones included.
    sent += events;
  }
  engine_.trace().emit("analytics_quit_upload", {{"sent", int64_t(sent)}, {"left", int64_t(queue_.size())}});
  log(LogLevel::Debug, "at quit: sent " + std::to_string(sent) + " event(s), " + std::to_string(queue_.size()) +
                           " left for the next start");
}

Builder& Builder::withSettings(AnalyticsSettings settings) {
  // Held by pointer so that build can tell "not given" from settings that equal the defaults.
  settings_ = std::make_unique<AnalyticsSettings>(std::move(settings));
  return *this;
}

Agent& Builder::build(eng::Engine& engine, std::string apiKey) {
  // The key and options of this later call are ignored.
  if (Agent* running = engine.system<Agent>()) return *running;
  AnalyticsSettings settings;
  if (settings_) {
    settings = *settings_;
  } else {
    std::string path = defaultAnalyticsSettingsPath(), error;
    // A settings file that cannot be used is logged but does not stop the start.
    if (!loadAnalyticsSettings(path, settings, error)) engine.log().error("Analytics: " + error);
  }
  // The application's own collector wins over the settings file and over withSettings alike; when
  // it is empty, their choice stands.
  if (const std::string& collector = engine.app().info().analyticsCollector; !collector.empty())
    settings.collectorUrl = collector;
  return engine.addSystem(std::make_unique<Agent>(engine, std::move(apiKey), options_, std::move(settings)));
}

}  // namespace sdk::analytics
