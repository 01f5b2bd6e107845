#pragma once
// Stand-in for the analytics service's SDK: configure it with a Builder, start
// it with the game's key, then hand it named events. Every event is traced as
// "analytics", kept in a durable queue in the data folder and, when the
// settings name a collector, uploaded to it in batches; a batch leaves the
// queue once the collector acknowledged it (any 2xx answer), or refused it
// for good (a 4xx other than 408 and 429, logged with its size).
//
// Upload protocol: POST <collector> with Content-Type application/json and the body
//   {"apiKey": "<key>", "events": [{"id": <n>, "name": "<event>"}, ...]}
// oldest first. Ids grow by one per event and survive restarts, so a collector can
// drop the duplicates a crash between its answer and our bookkeeping may cause.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/System.h"
#include "engine/net/WebRequest.h"
#include "sdk/analytics/AnalyticsSettings.h"
#include "sdk/analytics/EventQueue.h"
#include "sdk/analytics/Identity.h"

namespace eng {
class Application;
class Engine;
}

namespace sdk::analytics {

/// The SDK's log levels, the platform's log priorities.
enum class LogLevel : int { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Assert = 7 };

/// How a run was driven, sent with each of its events so the publisher's figures can leave out
/// the runs no person played: "scripted" (a script, and with it the autopilot, drives it),
/// "headless" (no window and no script: a test or a tool), else "played".
std::string runMode(const eng::Application& app);

/// What happened to one event handed to logEvent.
enum class EventRecordStatus {
  Recorded,    ///< queued (durably when the data folder is writable)
  NotStarted,  ///< the SDK has not been started on this engine: dropped
  EmptyName,   ///< an event needs a name: dropped
};

/// Options the game sets before starting the SDK.
struct AgentOptions {
  bool crashReporting = false;
  /// The SDK's own log lines (start, each event, uploads) go to the engine's log.
  bool logEnabled = false;
  /// Least severe level written while logging is on.
  LogLevel logLevel = LogLevel::Warn;
};

/// The started SDK on one engine; owned by that engine as a subsystem.
class Agent : public eng::System {
 public:
  /// File name of the queue inside the data folder.
  static constexpr const char* kQueueFileName = "analytics-events.queue";

  Agent(eng::Engine& engine, std::string apiKey, AgentOptions options, AnalyticsSettings settings);
  ~Agent() override;

  /// The agent started on the active engine, or nullptr.
  static Agent* active();
  /// Hands `name` to the agent of the active engine; NotStarted when there is none.
  static EventRecordStatus logEvent(std::string_view name);

  /// Records one event (see EventRecordStatus), its name fitted to what a collector takes.
  EventRecordStatus record(std::string_view name);

  const std::string& apiKey() const { return apiKey_; }
  const AgentOptions& options() const { return options_; }
  const AnalyticsSettings& settings() const { return settings_; }
  const EventQueue& queue() const { return queue_; }
  /// This install's id (kept in the data folder) and this run's session id.
  const std::string& installId() const { return installId_; }
  const std::string& sessionId() const { return sessionId_; }
  /// True while a batch is on its way to the collector.
  bool uploading() const { return inFlight_ != nullptr; }

  /// How this run is driven (runMode), as its events say.
  const std::string& mode() const { return mode_; }

  /// Checks the batch in flight and sends the next one when due.
  void beginFrame() override;
  /// At an orderly quit, sends what is queued (the quit event with it) for at most
  /// kQuitUploadSeconds, so a session's last events need not wait for the next start; what is
  /// not acknowledged by then stays queued for it. A crash or a kill never comes here.
  void applicationQuit() override;

  /// Longest the quit upload may hold the program's end, seconds of real time.
  static constexpr double kQuitUploadSeconds = 1.0;

 private:
  void log(LogLevel level, std::string_view text);
  std::string batchBody(const std::vector<QueuedEvent>& batch);
  void startUpload();
  void finishUpload();
  /// Books the answer to the batch ending at inFlightLastId_; true when it left the queue.
  bool settle(const eng::WebRequest& req);

  eng::Engine& engine_;
  std::string apiKey_;
  AgentOptions options_;
  AnalyticsSettings settings_;
  EventQueue queue_;
  std::string installId_;
  std::string sessionId_;
  std::string mode_;
  std::string platform_ = platformName();
  eng::WebRequestPtr inFlight_;
  uint64_t inFlightLastId_ = 0;
  size_t inFlightEvents_ = 0, inFlightBytes_ = 0;
  double nextUploadAt_ = 0;  // real seconds
  bool warnedFull_ = false;
  bool warnedNotDurable_ = false;
};

/// Collects the options, then starts the SDK.
class Builder {
 public:
  Builder& withCrashReporting(bool on) {
    options_.crashReporting = on;
    return *this;
  }
  Builder& withLogEnabled(bool on) {
    options_.logEnabled = on;
    return *this;
  }
  Builder& withLogLevel(LogLevel level) {
    options_.logLevel = level;
    return *this;
  }
  /// Settings to use instead of the settings file (tests, tools).
  Builder& withSettings(AnalyticsSettings settings);

  /// Starts the SDK on `engine` with the game's key. The SDK starts once per run: a second
  /// build on the same engine keeps the running agent and returns it.
  Agent& build(eng::Engine& engine, std::string apiKey);

 private:
  AgentOptions options_;
  std::unique_ptr<AnalyticsSettings> settings_;
};

}  // namespace sdk::analytics
