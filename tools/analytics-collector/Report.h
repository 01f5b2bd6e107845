#pragma once
// What a publisher reads from the events: the level funnel (who started, completed and failed
// each of the twenty levels, and where players stop), time per level, failures, frame rates,
// promotion taps, interstitial requests per placement and sessions per day; retention by install
// day, conversion per level, sessions per player and their length, interstitials per session, by
// version and by platform, over a range of days. The figures come
// from the stored events alone, so every store gives the same numbers; the report is one static
// HTML page with SVG charts, and report.json holds the same figures for tools and tests.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "tools/analytics-collector/Event.h"

namespace collector {

inline constexpr int kLevels = 20;

struct LevelFigures {
  /// Distinct installs that started, completed, failed the level.
  long playersStarted = 0, playersCompleted = 0, playersFailed = 0;
  /// Events: plays, completions, failures (a player may play a level many times).
  long plays = 0, completions = 0, failures = 0;
  /// Installs whose furthest level started is this one, left without completing it.
  long playersStoppedHere = 0;
  /// Seconds from a play to the completion that ended it (same session); sorted.
  std::vector<double> seconds;
};

struct PromotionFigures {
  long iconTaps = 0, bannerTaps = 0, interstitialTaps = 0, interstitialsShown = 0;
};

/// Installs whose first event fell on one UTC day, and how many of them came back.
struct RetentionCohort {
  long installs = 0;
  /// Installs with an event 1, 7 and 30 days after their first day; -1 while that day is still
  /// ahead of the latest event stored (not yet known, which is not 0).
  long day1 = -1, day7 = -1, day30 = -1;
};

/// The headline figures of one slice of the players (a version, a platform).
struct Summary {
  long players = 0, sessions = 0;
  double sessionsPerPlayer = 0;
  /// Seconds from a session's first event to its last: median and mean.
  double sessionSecondsMedian = 0, sessionSecondsMean = 0;
  long interstitialRequests = 0;
  double interstitialsPerSession = 0;
  /// Of the players who started level 1, the share who completed the last level.
  double finishedShare = 0;
};

struct Figures {
  std::string source;
  long events = 0, players = 0, sessions = 0;
  std::array<LevelFigures, kLevels> levels{};
  /// Sessions of every stored run by how it was driven ("played", "scripted", "headless",
  /// "unknown"), counted or not.
  std::map<std::string, long> sessionsByMode;
  bool includesScripted = false;
  /// Frame-rate reports by rate, from played runs only: a run without a window drew nothing,
  /// and a scripted one may not have either.
  std::map<int, long> frameRates;
  /// By the promoted game's package name.
  std::map<std::string, PromotionFigures> promotions;
  /// Interstitial requests by placement, from the player actions that make them.
  std::map<std::string, long> interstitials;
  /// Sessions by the UTC day they started ("2026-12-24").
  std::map<std::string, long> sessionsPerDay;
  /// By install day.
  std::map<std::string, RetentionCohort> retention;
  /// Per level (index = level - 1): of the players who started it, the share who completed it;
  /// of the players who started level 1, the share who started it.
  std::array<double, kLevels> completedShare{}, reachedShare{};
  /// All counted players, then the same figures by game version and by platform.
  Summary summary;
  std::map<std::string, Summary> byVersion, byPlatform;
  std::string fromDay, toDay;
};

/// Which runs' events the figures count.
struct ReportOptions {
  /// Scripted and headless runs, and runs of game versions that did not say how they were driven,
  /// are left out unless this is set: a bot's play is not a player's.
  bool includeScripted = false;
  /// UTC days ("2026-12-24"), both included; empty for no bound. With a bound, events without a
  /// time are left out, and the retention cohorts are the installs whose first day is in range.
  std::string fromDay, toDay;
};

/// True for a real calendar day written "YYYY-MM-DD".
bool isDay(const std::string& day);

/// The mode an event's run counts as: its own, or "unknown" when the game did not say.
std::string modeOf(const Event& e);

Figures computeFigures(std::vector<Event> events, std::string source, const ReportOptions& options = {});
/// The value at fraction `q` (0..1) of sorted `values`, linearly interpolated; 0 for none.
double quantile(const std::vector<double>& sorted, double q);
std::string figuresJson(const Figures& figures);
std::string reportHtml(const Figures& figures);
/// Each table of the page as CSV, by file name ("levels.csv": header line, then one row a line).
std::map<std::string, std::string> figuresCsv(const Figures& figures);
/// Writes index.html, report.json and the tables' CSV files into `dir` (created when missing).
bool writeReport(const Figures& figures, const std::string& dir, std::string& error);

}  // namespace collector
