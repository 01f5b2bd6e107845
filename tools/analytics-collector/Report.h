#pragma once
// What a publisher reads from the events: the level funnel (who started, completed and failed
// each of the twenty levels, and where players stop), time per level, failures, frame rates,
// promotion taps, interstitial requests per placement and sessions per day. The figures come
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

struct Figures {
  std::string source;
  long events = 0, players = 0, sessions = 0;
  std::array<LevelFigures, kLevels> levels{};
  /// Frame-rate reports by rate.
  std::map<int, long> frameRates;
  /// By the promoted game's package name.
  std::map<std::string, PromotionFigures> promotions;
  /// Interstitial requests by placement, from the player actions that make them.
  std::map<std::string, long> interstitials;
  /// Sessions by the UTC day they started ("2026-12-24").
  std::map<std::string, long> sessionsPerDay;
};

Figures computeFigures(std::vector<Event> events, std::string source);
/// The value at fraction `q` (0..1) of sorted `values`, linearly interpolated; 0 for none.
double quantile(const std::vector<double>& sorted, double q);
std::string figuresJson(const Figures& figures);
std::string reportHtml(const Figures& figures);
/// Writes index.html and report.json into `dir` (created when missing).
bool writeReport(const Figures& figures, const std::string& dir, std::string& error);

}  // namespace collector
