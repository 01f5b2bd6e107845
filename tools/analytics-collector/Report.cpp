/*
 * Turns stored events into the report's figures and writes them out as JSON, CSV tables and an
 * HTML page with inline SVG charts. computeFigures narrows the events and has tally count them,
 * once per version and platform slice for the summaries and once for the whole; retention is
 * worked out separately, before the day range is applied. The JSON, CSV and HTML makers only read
 * the finished Figures, and they rely on tally having sorted the completion times, since quantile
 * needs ascending input. writeReport runs all three and puts their output in one directory, which
 * the page's relative download links depend on.
 */
#include "tools/analytics-collector/Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace collector {

namespace {

// The player actions that request an interstitial, and the placement each asks for.
const std::map<std::string, std::string, std::less<>> kInterstitialActions = {
    {"settings_btn_click", "Settings"},
    {"exit_btn_click", "Quit"},
    {"play_btn_click", "MainMenu"},
    {"Level_Selected", "Level_Start"},
    {"Pause_Btn_Clicked", "Pause"},
    {"Retry_Btn_clicked", "RetryBtn"},
    {"Home_Btn_clicked", "HomeBtn"},
    {"Level_Complete_Next_Btn_Clicked", "Level_Complete"},
};

// "Level_No_7_Play" -> 7 with `kind` "Play"; 0 when the name is no level event.
int levelOf(std::string_view name, std::string_view& kind) {
  // The level is the run of digits after the prefix: for "Level_No_7_Play" from_chars reads 7 and
  // stops at the underscore, and what follows it becomes `kind`.
  constexpr std::string_view prefix = "Level_No_";
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  int level = 0;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
  // The end test has to come before `*p`: in "Level_No_7" the digits run to the end and there is
  // no character left to read. Levels outside 1 to kLevels are refused here, so callers may index
  // arrays with level - 1.
  if (ec != std::errc() || p == name.data() + name.size() || *p != '_' || level < 1 || level > kLevels) return 0;
  // `kind` points into the caller's name, so it is valid only as long as that string. It is also
  // set for an unknown word such as "Level_No_7_Skip", although the result is then 0.
  kind = std::string_view(p + 1, size_t(name.data() + name.size() - (p + 1)));
  return (kind == "Play" || kind == "Complete" || kind == "Fail") ? level : 0;
}

// The number after the last dash of the uid, so dashes inside the install id do no harm:
// "ab-cd-42" gives 42. It is 0 when there is no dash or no number after it.
uint64_t counterOf(const Event& e) {
  const auto dash = e.uid.rfind('-');
  uint64_t n = 0;
  if (dash != std::string::npos) std::from_chars(e.uid.data() + dash + 1, e.uid.data() + e.uid.size(), n);
  return n;
}

// The UTC day of a time in milliseconds, as "YYYY-MM-DD". Year, month and day stand in that order
// with fixed widths, so comparing two such strings compares the days; the range filters below
// depend on that.
std::string dayOf(int64_t ms) {
  const std::time_t t = std::time_t(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// True only when something follows the prefix, so a bare "FPS_" is no match and no empty name
// becomes a key in the promotions. `rest` is left alone when the prefix itself does not match.
bool startsWith(std::string_view s, std::string_view prefix, std::string& rest) {
  if (!s.starts_with(prefix)) return false;
  rest = std::string(s.substr(prefix.size()));
  return !rest.empty();
}

}  // namespace

// Interpolates linearly between the two nearest ranks; `sorted` must be ascending. For {10, 20,
// 30, 40} and q = .25, `at` is 0.75, so the result is 10 + (20 - 10) * 0.75 = 17.5. A single value
// is its own quantile for every q, because `hi` is held at the last index, and an empty list gives
// 0.
double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * double(sorted.size() - 1);
  const size_t lo = size_t(std::floor(at)), hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - double(lo));
}

std::string modeOf(const Event& e) { return e.mode.empty() ? "unknown" : e.mode; }

// Accepts just the exact form that dayOf writes, because days are compared as text. "2023-02-31"
// passes strptime, but timegm carries it over to 2023-03-03, which no longer equals the input.
bool isDay(const std::string& day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  std::tm tm{};
  const char* end = strptime(day.c_str(), "%Y-%m-%d", &tm);
  // strptime takes 02-31; a day that does not exist comes back as another one.
  return end && *end == '\0' && dayOf(int64_t(timegm(&tm)) * 1000) == day;
}

namespace {

constexpr int64_t kDayMs = 86400000;

// Every figure of `events` (already the ones counted) but the retention and the breakdowns.
void tally(Figures& f, std::vector<Event> events) {
  // The steps below depend on the sort that follows: a play has to be seen before the completion
  // it is timed with, the first event of a session gives its start and the last one its end.
  f.events = long(events.size());
  // Each install's events in the order it logged them: by time, then by its own counter.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    // Events without a time (0) sort to the front. Among events of the same millisecond the
    // install's counter restores the order in which they were logged.
    if (a.timeMs != b.timeMs) return a.timeMs < b.timeMs;
    if (a.install != b.install) return a.install < b.install;
    return counterOf(a) < counterOf(b);
  });

  // Sets of install ids, so a player who starts a level five times adds five to `plays` but one to
  // `playersStarted`.
  std::array<std::set<std::string>, kLevels> started, completed, failed;
  std::unordered_map<std::string, int> furthestStarted;
  std::unordered_map<std::string, std::set<int>> completedBy;
  std::unordered_map<std::string, std::array<int64_t, kLevels>> lastPlay;  // by install + session
  std::set<std::string> installs;
  std::map<std::string, int64_t> sessionStart;  // by install + session
  for (const Event& e : events) {
    installs.insert(e.install);
    // The session is keyed together with its install, so equal session ids of two installs stay
    // apart. Events without a session id fall into one session per install.
    const std::string session = e.install + "/" + e.session;
    // Only the first event seen sets the start. As untimed events sort first, a session holding
    // one starts at 0; it is then counted under the day "unknown" and gets no length.
    if (!sessionStart.count(session)) sessionStart[session] = e.timeMs;
    std::string_view kind;
    std::string rest;
    if (int level = levelOf(e.name, kind)) {
      LevelFigures& lf = f.levels[size_t(level - 1)];
      // A new entry is zero for all levels, and 0 means that no play is waiting to be timed. The
      // key includes the session, so a completion is never timed from a play in another session.
      auto& plays = lastPlay.try_emplace(session).first->second;
      if (kind == "Play") {
        ++lf.plays;
        started[size_t(level - 1)].insert(e.install);
        // An untimed play is stored as -1, which the `from > 0` test below turns away, so it never
        // yields a duration.
        plays[size_t(level - 1)] = e.timeMs > 0 ? e.timeMs : -1;
        int& furthest = furthestStarted[e.install];
        furthest = std::max(furthest, level);
      } else if (kind == "Complete") {
        ++lf.completions;
        completed[size_t(level - 1)].insert(e.install);
        completedBy[e.install].insert(level);
        // Timed from the latest play of the level in the session: plays at 1000 and 5000 ms and a
        // completion at 47000 ms give 42 seconds. A failure in between leaves the start in place.
        if (int64_t from = plays[size_t(level - 1)]; from > 0 && e.timeMs >= from) {
          lf.seconds.push_back(double(e.timeMs - from) / 1000.0);
          // Uses up the play, so a second completion without a new play counts as a completion but
          // adds no second duration.
          plays[size_t(level - 1)] = 0;
        }
      } else {
        ++lf.failures;
        failed[size_t(level - 1)].insert(e.install);
      }
    } else if (startsWith(e.name, "FPS_", rest) && e.mode == "played") {
      // Reads the leading digits only: "FPS_60" adds one report to 60, and "FPS_59.8" would add
      // one to 59. A name without a number there is not counted.
      int rate = 0;
      if (std::from_chars(rest.data(), rest.data() + rest.size(), rate).ec == std::errc()) ++f.frameRates[rate];
    } else if (startsWith(e.name, "cp_icon_clk_", rest)) {
      ++f.promotions[rest].iconTaps;
    } else if (startsWith(e.name, "cp_banner_clk_", rest)) {
      ++f.promotions[rest].bannerTaps;
    } else if (startsWith(e.name, "cp_inter_clk_", rest)) {
      ++f.promotions[rest].interstitialTaps;
    } else if (startsWith(e.name, "cp_inter_Impr_", rest)) {
      ++f.promotions[rest].interstitialsShown;
    }
    // Completing a level and failing one also request an interstitial, beside the buttons.
    if (auto it = kInterstitialActions.find(e.name); it != kInterstitialActions.end()) ++f.interstitials[it->second];
    // `kind` can be "Complete" or "Fail" only if levelOf accepted the level, so no second check is
    // needed. A completion and a later click on the next button both count under "Level_Complete",
    // as two requests.
    if (kind == "Complete") ++f.interstitials["Level_Complete"];
    if (kind == "Fail") ++f.interstitials["Game_Over"];
  }
  for (size_t i = 0; i < size_t(kLevels); ++i) {
    LevelFigures& lf = f.levels[i];
    lf.playersStarted = long(started[i].size());
    lf.playersCompleted = long(completed[i].size());
    lf.playersFailed = long(failed[i].size());
    // Everything that later calls quantile on these seconds, in the JSON, the CSV and the charts,
    // needs them ascending and does not sort again.
    std::sort(lf.seconds.begin(), lf.seconds.end());
  }
  // A player counts at one level at most: one who started levels 1 to 5 and completed 1 to 4 stops
  // at 5. Someone who completed the furthest level they started is counted nowhere, even if no
  // further level was begun.
  for (const auto& [install, level] : furthestStarted)
    if (!completedBy[install].count(level)) ++f.levels[size_t(level - 1)].playersStoppedHere;
  f.players = long(installs.size());
  f.sessions = long(sessionStart.size());
  for (const auto& [session, start] : sessionStart) ++f.sessionsPerDay[start > 0 ? dayOf(start) : "unknown"];

  // Both shares are fractions of players, not of plays. If 200 players started level 1 and 50
  // started level 8, level 8 has a reached share of 0.25. A zero denominator gives 0 instead of a
  // division by zero.
  const double level1 = double(f.levels[0].playersStarted);
  for (size_t i = 0; i < size_t(kLevels); ++i) {
    const LevelFigures& lf = f.levels[i];
    f.completedShare[i] = lf.playersStarted ? double(lf.playersCompleted) / double(lf.playersStarted) : 0;
    f.reachedShare[i] = level1 > 0 ? double(lf.playersStarted) / level1 : 0;
  }
  Summary& sum = f.summary;
  sum.players = f.players;
  sum.sessions = f.sessions;
  sum.sessionsPerPlayer = f.players ? double(f.sessions) / double(f.players) : 0;
  // Events are in time order, so a session's last event is the last seen of it.
  std::map<std::string, int64_t> sessionEnd;
  // Each timed event overwrites the one before, which leaves the latest time only because the
  // events are sorted.
  for (const Event& e : events)
    if (e.timeMs > 0) sessionEnd[e.install + "/" + e.session] = e.timeMs;
  // A session with a single timed event has length 0 and still enters the median and the mean.
  // Sessions without a usable start are left out of both, though they remain in the session count.
  std::vector<double> lengths;
  for (const auto& [session, end] : sessionEnd)
    if (int64_t start = sessionStart[session]; start > 0) lengths.push_back(double(end - start) / 1000.0);
  std::sort(lengths.begin(), lengths.end());
  sum.sessionSecondsMedian = quantile(lengths, .5);
  double total = 0;
  for (double l : lengths) total += l;
  sum.sessionSecondsMean = lengths.empty() ? 0 : total / double(lengths.size());
  for (const auto& [placement, n] : f.interstitials) sum.interstitialRequests += n;
  sum.interstitialsPerSession = f.sessions ? double(sum.interstitialRequests) / double(f.sessions) : 0;
  sum.finishedShare = level1 > 0 ? double(f.levels[kLevels - 1].playersCompleted) / level1 : 0;
}

// Day-n retention of each install-day cohort within [from, to], from every counted event: a
// player who came back after the range still came back.
std::map<std::string, RetentionCohort> retentionOf(const std::vector<Event>& events, const ReportOptions& options) {
  // Days are whole numbers since 1970 in UTC, so "n days later" is plain addition, and a set keeps
  // many events of one day as one active day.
  std::map<std::string, std::set<int64_t>> activeDays;  // by install
  // The latest day with a counted event stands for how far the data reaches. The clock is not
  // asked, so the same events give the same retention whenever the report is made.
  int64_t latest = 0;
  for (const Event& e : events)
    if (e.timeMs > 0) {
      activeDays[e.install].insert(e.timeMs / kDayMs);
      latest = std::max(latest, e.timeMs / kDayMs);
    }
  std::map<std::string, RetentionCohort> cohorts;
  for (const auto& [install, days] : activeDays) {
    // The set is ordered, so its first element is the earliest active day, which is taken as the
    // install day.
    const int64_t first = *days.begin();
    const std::string day = dayOf(first * kDayMs);
    if ((!options.fromDay.empty() && day < options.fromDay) || (!options.toDay.empty() && day > options.toDay)) continue;
    RetentionCohort& c = cohorts[day];
    ++c.installs;
    for (auto [n, count] : {std::pair{1, &c.day1}, std::pair{7, &c.day7}, std::pair{30, &c.day30}}) {
      // With a first day of 19700 and a latest day of 19705, day 1 (19701) is judged but day 7
      // (19707) is not. All installs of a cohort share the same first day, so a count is either
      // judged for all of them or left untouched.
      if (first + n > latest) continue;  // not yet known
      *count = std::max<long>(*count, 0) + (days.count(first + n) ? 1 : 0);
    }
  }
  return cohorts;
}

}  // namespace

// The order of the steps matters. Sessions per mode are counted before anything is removed, so the
// page can also name the runs left out; retention follows the mode filter but precedes the day
// filter, so that returns after `toDay` are still seen; the slices are copied before `events` is
// moved away.
Figures computeFigures(std::vector<Event> events, std::string source, const ReportOptions& options) {
  Figures f;
  f.source = std::move(source);
  f.includesScripted = options.includeScripted;
  f.fromDay = options.fromDay;
  f.toDay = options.toDay;
  {
    // A session counts once, under the mode of its first event in the order given. These counts
    // cover all days, whatever range the options set.
    std::set<std::string> seen;
    for (const Event& e : events)
      if (seen.insert(e.install + "/" + e.session).second) ++f.sessionsByMode[modeOf(e)];
  }
  // Only the exact mode "played" stays, so events that carry no mode are dropped as well, unless
  // scripted runs are included.
  if (!options.includeScripted) std::erase_if(events, [](const Event& e) { return e.mode != "played"; });
  f.retention = retentionOf(events, options);
  if (!options.fromDay.empty() || !options.toDay.empty())
    std::erase_if(events, [&](const Event& e) {
      // With a range set, an event without a time cannot be placed in it and is dropped; without a
      // range it is kept. Both ends of the range are inclusive, and an empty end is open.
      if (e.timeMs <= 0) return true;
      const std::string day = dayOf(e.timeMs);
      return (!options.fromDay.empty() && day < options.fromDay) || (!options.toDay.empty() && day > options.toDay);
    });
  // The events are copied because each belongs to one version slice and one platform slice. A
  // player who updated the game appears under both versions, so the slices' players can add up to
  // more than the total.
  std::map<std::string, std::vector<Event>> versions, platforms;
  for (const Event& e : events) {
    versions[e.version.empty() ? "unknown" : e.version].push_back(e);
    platforms[e.platform.empty() ? "unknown" : e.platform].push_back(e);
  }
  for (auto [slices, into] : {std::pair{&versions, &f.byVersion}, std::pair{&platforms, &f.byPlatform}})
    for (auto& [name, slice] : *slices) {
      // Each slice is tallied in full into a fresh Figures, of which only the summary is kept.
      // That way a slice's numbers follow the very same rules as the whole.
      Figures part;
      tally(part, std::move(slice));
      (*into)[name] = part.summary;
    }
  tally(f, std::move(events));
  return f;
}

std::string figuresJson(const Figures& f) {
  using nlohmann::json;
  json levels = json::array();
  for (int i = 0; i < kLevels; ++i) {
    const LevelFigures& l = f.levels[size_t(i)];
    levels.push_back({{"level", i + 1},
                      {"playersStarted", l.playersStarted},
                      {"playersCompleted", l.playersCompleted},
                      {"playersFailed", l.playersFailed},
                      {"playersStoppedHere", l.playersStoppedHere},
                      {"plays", l.plays},
                      {"completions", l.completions},
                      {"failures", l.failures},
                      {"timedCompletions", l.seconds.size()},
                      {"secondsQ1", quantile(l.seconds, .25)},
                      {"secondsMedian", quantile(l.seconds, .5)},
                      {"secondsQ3", quantile(l.seconds, .75)}});
  }
  json fps = json::object();
  // JSON keys are text and the library sorts them as text, so "120" comes before "60" here, unlike
  // in the CSV, which follows the order of `frameRates`.
  for (const auto& [rate, n] : f.frameRates) fps[std::to_string(rate)] = n;
  json promos = json::object();
  for (const auto& [game, p] : f.promotions)
    promos[game] = {{"iconTaps", p.iconTaps}, {"bannerTaps", p.bannerTaps},
                    {"interstitialTaps", p.interstitialTaps}, {"interstitialsShown", p.interstitialsShown}};
  auto summaryJson = [](const Summary& m) {
    return json{{"players", m.players},
                {"sessions", m.sessions},
                {"sessionsPerPlayer", m.sessionsPerPlayer},
                {"sessionSecondsMedian", m.sessionSecondsMedian},
                {"sessionSecondsMean", m.sessionSecondsMean},
                {"interstitialRequests", m.interstitialRequests},
                {"interstitialsPerSession", m.interstitialsPerSession},
                {"finishedShare", m.finishedShare}};
  };
  json retention = json::object();
  // The counts go out as they are: a negative one means not yet known, and readers of the JSON
  // have to tell it from 0 themselves.
  for (const auto& [day, c] : f.retention)
    retention[day] = {{"installs", c.installs}, {"day1", c.day1}, {"day7", c.day7}, {"day30", c.day30}};
  json byVersion = json::object(), byPlatform = json::object();
  for (const auto& [v, m] : f.byVersion) byVersion[v] = summaryJson(m);
  for (const auto& [p, m] : f.byPlatform) byPlatform[p] = summaryJson(m);
  // Entry i of `levels` is level i + 1, as pushed above, so the shares land on the right level.
  for (int i = 0; i < kLevels; ++i) {
    levels[size_t(i)]["completedShare"] = f.completedShare[size_t(i)];
    levels[size_t(i)]["reachedShare"] = f.reachedShare[size_t(i)];
  }
  return json{{"source", f.source},
              {"fromDay", f.fromDay},
              {"toDay", f.toDay},
              {"summary", summaryJson(f.summary)},
              {"byVersion", byVersion},
              {"byPlatform", byPlatform},
              {"retention", retention},
              {"events", f.events},
              {"players", f.players},
              {"sessions", f.sessions},
              {"levels", levels},
              {"sessionsByMode", f.sessionsByMode},
              {"includesScripted", f.includesScripted},
              {"frameRates", fps},
              {"promotions", promos},
              {"interstitials", f.interstitials},
              {"sessionsPerDay", f.sessionsPerDay}}
      .dump(2);
}

// ---- the tables as CSV

namespace {

// One cell: numbers as they are; text quoted when it holds a separator, and kept from being read
// as a formula by a spreadsheet (a promoted game's name comes from a catalogue we do not write).
std::string cell(std::string_view text) {
  // The apostrophe goes in before the quoting, so that it ends up inside the quotes: -a,b becomes
  // "'-a,b". Quotes within the text are doubled, as CSV readers expect.
  std::string v(text);
  if (!v.empty() && std::string_view("=+-@").find(v[0]) != std::string_view::npos) v = "'" + v;
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}
// row() chooses among these overloads by type. A plain int would convert equally well to long and
// to double and not compile, which is why callers write long(i + 1) and long(rate).
std::string cell(long v) { return std::to_string(v); }
// Six significant digits, not six decimals: a third is written as 0.333333.
std::string cell(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}
// A count not known yet is an empty cell, never a 0.
std::string knownCell(long v) { return v < 0 ? std::string() : std::to_string(v); }

// Joins the cells from left to right, with a comma before each one once there is text. The first
// cell must therefore not be empty, or its comma would be missing; the callers start with a
// number, a fixed word or a key that is never empty.
template <class... T>
std::string row(const T&... cells) {
  std::string out;
  ((out += (out.empty() ? "" : ","), out += cell(cells)), ...);
  return out + "\n";
}

}  // namespace

// Returns file name to file text. The names are used again by csvLink on the page and must stay
// the same in both places, and each header must list its columns in the order the rows below it
// pass them.
std::map<std::string, std::string> figuresCsv(const Figures& f) {
  std::map<std::string, std::string> t;
  // The reference stays valid while further tables are added, because inserting into a std::map
  // does not move its other elements.
  std::string& levels = t["levels.csv"];
  levels = "level,players_started,players_completed,players_failed,players_stopped_here,plays,completions,failures,"
           "completed_share,reached_share,seconds_median\n";
  for (int i = 0; i < kLevels; ++i) {
    const LevelFigures& l = f.levels[size_t(i)];
    levels += row(long(i + 1), l.playersStarted, l.playersCompleted, l.playersFailed, l.playersStoppedHere, l.plays,
                  l.completions, l.failures, f.completedShare[size_t(i)], f.reachedShare[size_t(i)],
                  quantile(l.seconds, .5));
  }
  std::string& retention = t["retention.csv"];
  retention = "install_day,installs,day1,day7,day30\n";
  // Built by hand because row() would write an unknown count as a negative number, where knownCell
  // leaves the cell empty.
  for (const auto& [day, c] : f.retention)
    retention += cell(day) + "," + cell(c.installs) + "," + knownCell(c.day1) + "," + knownCell(c.day7) + "," +
                 knownCell(c.day30) + "\n";
  std::string& players = t["players.csv"];
  players = "slice,name,players,sessions,sessions_per_player,session_seconds_median,session_seconds_mean,"
            "interstitial_requests,interstitials_per_session,finished_share\n";
  auto summaryRow = [&](std::string_view slice, std::string_view name, const Summary& m) {
    players += row(slice, name, m.players, m.sessions, m.sessionsPerPlayer, m.sessionSecondsMedian, m.sessionSecondsMean,
                   m.interstitialRequests, m.interstitialsPerSession, m.finishedShare);
  };
  summaryRow("all", "all", f.summary);
  for (const auto& [v, m] : f.byVersion) summaryRow("version", v, m);
  for (const auto& [p, m] : f.byPlatform) summaryRow("platform", p, m);
  std::string& interstitials = t["interstitials.csv"];
  interstitials = "placement,requests\n";
  for (const auto& [placement, n] : f.interstitials) interstitials += row(placement, n);
  std::string& fps = t["frame-rates.csv"];
  fps = "frames_per_second,reports\n";
  for (const auto& [rate, n] : f.frameRates) fps += row(long(rate), n);
  std::string& promos = t["promotions.csv"];
  promos = "game,icon_taps,banner_taps,interstitial_taps,interstitials_shown\n";
  for (const auto& [game, p] : f.promotions)
    promos += row(game, p.iconTaps, p.bannerTaps, p.interstitialTaps, p.interstitialsShown);
  std::string& days = t["sessions-per-day.csv"];
  days = "day,sessions\n";
  for (const auto& [day, n] : f.sessionsPerDay) days += row(day, n);
  return t;
}

// ---- the page

namespace {

// Works for text between tags and for attribute values in double quotes; a single quote is passed
// through, so attributes filled with it must use double quotes. Going byte by byte is fine for
// UTF-8, whose longer characters contain none of these bytes.
std::string esc(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Fewer decimals for larger numbers: 3.14159 gives 3.14, 42.195 gives 42.2 and 250.7 gives 251.
std::string num(double v) {
  std::ostringstream s;
  s.precision(v >= 100 ? 0 : (v >= 10 ? 1 : 2));
  s << std::fixed << v;
  return s.str();
}

// Grid lines at round steps: four of them up to a round top value (whole steps for counts).
double roundedTop(double maxValue, bool wholeSteps = false) {
  // The result is always above zero, also for an empty chart, so the charts can divide by it.
  if (maxValue <= 0) return wholeSteps ? 4 : 1;
  // A maximum of 9 gives a raw step of 2.25. The first round step that covers it is 2.5, for a top
  // of 10, but with whole steps 2.5 is refused and 5 is taken, for a top of 20. Holding the raw
  // step at 1 or more keeps whole-step grids from going below one.
  const double raw = wholeSteps ? std::max(1.0, maxValue / 4) : maxValue / 4, magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * magnitude >= raw && !(wholeSteps && std::abs(m * magnitude - std::round(m * magnitude)) > 1e-9))
      return 4 * m * magnitude;
  return 4 * 10 * magnitude;
}

std::string gridLabel(double v) {
  return std::abs(v - std::round(v)) < 1e-9 ? std::to_string(std::llround(v)) : num(v);
}

struct Bar {
  std::string label;
  std::vector<double> values;  // one per series
};

// A bar chart: one group of bars per label, one colour per series, values written on the bars.
std::string barChart(const std::string& title, const std::vector<std::string>& series,
                     const std::vector<std::string>& colours, const std::vector<Bar>& bars, const std::string& unit) {
  const int width = 920, left = 56, right = 16, top = 44, bottom = 64, height = 300;
  double maxValue = 0;
  for (const Bar& b : bars)
    for (double v : b.values) maxValue = std::max(maxValue, v);
  // Has to be noted before `maxValue` is replaced by the rounded top, which is never zero.
  const bool nothing = maxValue <= 0;
  // One fractional value anywhere is enough to allow fractional grid steps.
  bool counts = true;
  for (const Bar& b : bars)
    for (double v : b.values) counts = counts && std::abs(v - std::round(v)) < 1e-9;
  maxValue = roundedTop(maxValue, counts);
  const double plotW = width - left - right, plotH = height - top - bottom;
  const double groupW = bars.empty() ? plotW : plotW / double(bars.size());
  // The bars take up to 80% of their group, held between 2 and 48 units. Four groups of three
  // series are 212 wide each, which would give 56.5 per bar and is cut to 48. The lower bound also
  // keeps the drawn width, one less than this, positive.
  const double barW = std::clamp((groupW * 0.8) / double(std::max<size_t>(series.size(), 1)), 2.0, 48.0);
  std::ostringstream s;
  s << "<figure><figcaption>" << esc(title) << "</figcaption><svg viewBox=\"0 0 " << width << ' ' << height
    << "\" role=\"img\" aria-label=\"" << esc(title) << "\">";
  for (int g = 0; g <= 4; ++g) {
    // SVG counts y downwards, so heights are subtracted from the bottom of the plot.
    const double y = top + plotH - plotH * g / 4.0;
    s << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << y << "\" y2=\"" << y
      << "\" class=\"grid\"/><text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" class=\"axis\" text-anchor=\"end\">"
      << gridLabel(maxValue * g / 4.0) << "</text>";
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    // Centres the group's bars within its share of the width, also where barW was clamped.
    const double gx = left + groupW * double(i) + (groupW - barW * double(bars[i].values.size())) / 2;
    // A bar must not have more values than there are series, since series[k] is read for each;
    // colours are reused in turn when they run out, but there has to be at least one.
    for (size_t k = 0; k < bars[i].values.size(); ++k) {
      const double v = bars[i].values[k], h = plotH * v / maxValue;
      const double x = gx + barW * double(k), y = top + plotH - h;
      s << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << barW - 1 << "\" height=\"" << h << "\" rx=\"2\" fill=\""
        << colours[k % colours.size()] << "\"><title>" << esc(bars[i].label) << " · " << esc(series[k]) << ": "
        << num(v) << unit << "</title></rect>";
      // Numbers are left off crowded charts: ten groups of four series still get them, eleven do
      // not. The tooltip carries the value either way.
      if (v > 0 && bars.size() * series.size() <= 40)
        s << "<text x=\"" << x + barW / 2 << "\" y=\"" << y - 3 << "\" class=\"value\" text-anchor=\"middle\">" << gridLabel(v)
          << "</text>";
    }
    s << "<text x=\"" << left + groupW * (double(i) + 0.5) << "\" y=\"" << top + plotH + 16 << "\" class=\"axis\" text-anchor=\"middle\">"
      << esc(bars[i].label) << "</text>";
  }
  double lx = left;
  for (size_t k = 0; k < series.size(); ++k) {
    s << "<rect x=\"" << lx << "\" y=\"" << height - 22 << "\" width=\"12\" height=\"12\" rx=\"2\" fill=\""
      << colours[k % colours.size()] << "\"/><text x=\"" << lx + 18 << "\" y=\"" << height - 12 << "\" class=\"axis\">"
      << esc(series[k]) << "</text>";
    // SVG does not lay out the legend by itself, so the text width is estimated at 8 units a
    // character: "started" moves the next entry 30 + 56 = 86 to the right.
    lx += 30 + 8.0 * double(series[k].size());
  }
  if (nothing)
    s << "<text x=\"" << width / 2 << "\" y=\"" << top + plotH / 2 << "\" class=\"empty\" text-anchor=\"middle\">No events of this kind yet</text>";
  s << "</svg></figure>";
  return s.str();
}

// Time per level: a box from the first to the third quartile with the median marked.
std::string timeChart(const Figures& f) {
  const int width = 920, left = 56, right = 16, top = 44, bottom = 40, height = 280;
  double maxValue = 0;
  // Scaled to the highest third quartile, not the slowest completion, because nothing above the
  // box is drawn and a few very long times would flatten every box.
  for (const LevelFigures& l : f.levels) maxValue = std::max(maxValue, quantile(l.seconds, .75));
  maxValue = roundedTop(maxValue);
  const double plotW = width - left - right, plotH = height - top - bottom, groupW = plotW / kLevels;
  std::ostringstream s;
  s << "<figure><figcaption>Time to complete each level (seconds: median, box from the first to the third "
       "quartile)</figcaption><svg viewBox=\"0 0 " << width << ' ' << height << "\">";
  for (int g = 0; g <= 4; ++g) {
    const double y = top + plotH - plotH * g / 4.0;
    s << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << y << "\" y2=\"" << y
      << "\" class=\"grid\"/><text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" class=\"axis\" text-anchor=\"end\">"
      << gridLabel(maxValue * g / 4.0) << "</text>";
  }
  for (int i = 0; i < kLevels; ++i) {
    const LevelFigures& l = f.levels[size_t(i)];
    const double cx = left + groupW * (i + 0.5);
    s << "<text x=\"" << cx << "\" y=\"" << top + plotH + 16 << "\" class=\"axis\" text-anchor=\"middle\">" << i + 1 << "</text>";
    // Comes after the level's number is written, so a level without timed completions keeps its
    // place on the axis.
    if (l.seconds.empty()) continue;
    auto yOf = [&](double v) { return top + plotH - plotH * v / maxValue; };
    const double q1 = quantile(l.seconds, .25), med = quantile(l.seconds, .5), q3 = quantile(l.seconds, .75);
    // `q3` is the upper edge, as y grows downwards. With one completion all quartiles are equal
    // and the box would have no height, so it is given at least 1.5.
    s << "<rect x=\"" << cx - groupW * 0.3 << "\" y=\"" << yOf(q3) << "\" width=\"" << groupW * 0.6 << "\" height=\""
      << std::max(1.5, yOf(q1) - yOf(q3)) << "\" rx=\"2\" class=\"box\"><title>Level " << i + 1 << ": median " << num(med)
      << " s, quartiles " << num(q1) << "–" << num(q3) << " s, " << l.seconds.size() << " completions</title></rect>"
      << "<line x1=\"" << cx - groupW * 0.3 << "\" x2=\"" << cx + groupW * 0.3 << "\" y1=\"" << yOf(med) << "\" y2=\""
      << yOf(med) << "\" class=\"median\"/>";
  }
  s << "</svg></figure>";
  return s.str();
}

// The link is a bare file name, resolved beside the page, so `file` has to be one of the names
// figuresCsv produces.
std::string csvLink(const std::string& file) {
  return "<p class=\"csv\"><a href=\"" + esc(file) + "\" download>Download as CSV (" + esc(file) + ")</a></p>";
}

// A negative `part` is a count not known yet and must not be shown as 0%. Otherwise 3 of 8 reads
// "37.5% (3)", and an empty whole gives 0 instead of dividing by zero.
std::string percentCell(long part, long of) {
  if (part < 0) return "<td class=\"na\">not yet</td>";
  return "<td>" + num(of ? 100.0 * double(part) / double(of) : 0) + "% <small>(" + std::to_string(part) + ")</small></td>";
}

std::string retentionTable(const Figures& f) {
  std::ostringstream s;
  s << "<figure><figcaption>Retention by install day: of the players who first played that day, who played again "
       "1, 7 and 30 days later</figcaption><table><tr><th>install day (UTC)</th><th>players</th><th>day 1</th>"
       "<th>day 7</th><th>day 30</th></tr>";
  for (const auto& [day, c] : f.retention)
    s << "<tr><td>" << esc(day) << "</td><td>" << c.installs << "</td>" << percentCell(c.day1, c.installs)
      << percentCell(c.day7, c.installs) << percentCell(c.day30, c.installs) << "</tr>";
  if (f.retention.empty()) s << "<tr><td colspan=\"5\" class=\"na\">No players in this range</td></tr>";
  s << "</table></figure>" << csvLink("retention.csv");
  return s.str();
}

std::string breakdownTable(const Figures& f) {
  std::ostringstream s;
  s << "<figure><figcaption>Players and sessions by version and platform</figcaption><table><tr><th>slice</th>"
       "<th>players</th><th>sessions</th><th>sessions per player</th><th>median session</th><th>mean session</th>"
       "<th>interstitials per session</th><th>finished all levels</th></tr>";
  auto line = [&](const std::string& name, const Summary& m) {
    s << "<tr><td>" << esc(name) << "</td><td>" << m.players << "</td><td>" << m.sessions << "</td><td>"
      << num(m.sessionsPerPlayer) << "</td><td>" << num(m.sessionSecondsMedian) << " s</td><td>"
      << num(m.sessionSecondsMean) << " s</td><td>" << num(m.interstitialsPerSession) << "</td><td>"
      << num(100 * m.finishedShare) << "%</td></tr>";
  };
  line("all", f.summary);
  for (const auto& [v, m] : f.byVersion) line("version " + v, m);
  for (const auto& [p, m] : f.byPlatform) line("platform " + p, m);
  s << "</table></figure>" << csvLink("players.csv");
  return s.str();
}

}  // namespace

std::string reportHtml(const Figures& f) {
  const std::vector<std::string> palette = {"#2e86de", "#27ae60", "#e74c3c", "#f39c12", "#8e44ad"};
  std::vector<Bar> funnel, failures, stops;
  for (int i = 0; i < kLevels; ++i) {
    const LevelFigures& l = f.levels[size_t(i)];
    const std::string label = std::to_string(i + 1);
    funnel.push_back({label, {double(l.playersStarted), double(l.playersCompleted), double(l.playersFailed)}});
    failures.push_back({label, {double(l.failures)}});
    stops.push_back({label, {double(l.playersStoppedHere)}});
  }
  std::vector<Bar> conversion;
  for (int i = 0; i < kLevels; ++i)
    conversion.push_back({std::to_string(i + 1), {100 * f.completedShare[size_t(i)], 100 * f.reachedShare[size_t(i)]}});
  std::vector<Bar> fps, promos, placements, days;
  for (const auto& [rate, n] : f.frameRates) fps.push_back({std::to_string(rate), {double(n)}});
  for (const auto& [game, p] : f.promotions) {
    // Only the part after the last dot labels the bars, to keep them short: "com.example.maze"
    // becomes "maze", and a name without a dot is kept whole. The CSV and JSON carry the full
    // name.
    std::string label = game.substr(game.rfind('.') == std::string::npos ? 0 : game.rfind('.') + 1);
    promos.push_back({label, {double(p.iconTaps), double(p.bannerTaps), double(p.interstitialTaps), double(p.interstitialsShown)}});
  }
  for (const auto& [placement, n] : f.interstitials) placements.push_back({placement, {double(n)}});
  for (const auto& [day, n] : f.sessionsPerDay) days.push_back({day, {double(n)}});

  long completedAll = f.levels[kLevels - 1].playersCompleted;
  std::ostringstream s;
  // The raw string ends at the first closing parenthesis directly followed by a double quote, so
  // the styles inside must not contain that pair.
  s << R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>School Missions · player report</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body{font-family:"DejaVu Sans",system-ui,sans-serif;margin:0;background:#f4f6fa;color:#1d2733}
header{background:linear-gradient(135deg,#2e86de,#1f6f78);color:#fff;padding:24px 40px}
header h1{margin:0;font-size:28px}header p{margin:6px 0 0;opacity:.85}
main{max-width:980px;margin:0 auto;padding:24px}
.cards{display:flex;gap:16px;flex-wrap:wrap;margin-bottom:8px}
.card{flex:1;min-width:120px;box-sizing:border-box;background:#fff;border-radius:12px;padding:14px 18px;box-shadow:0 2px 8px rgba(0,0,0,.08)}
.card b{display:block;font-size:28px;color:#2e86de}.card span{color:#5b6b7c;font-size:14px}
figure{background:#fff;border-radius:12px;margin:18px 0;padding:12px 16px;box-shadow:0 2px 8px rgba(0,0,0,.08)}
figcaption{font-weight:bold;margin-bottom:4px}svg{width:100%;height:auto}
.grid{stroke:#e3e8ef}.axis{font-size:11px;fill:#5b6b7c}.value{font-size:10px;fill:#1d2733}
.empty{font-size:14px;fill:#98a6b5}.box{fill:#2e86de;opacity:.75}.median{stroke:#1d2733;stroke-width:2}
.runs{color:#5b6b7c;font-size:14px;margin:8px 0}
table{border-collapse:collapse;width:100%;font-size:13px}th,td{padding:4px 8px;text-align:right;border-bottom:1px solid #e3e8ef}
th:first-child,td:first-child{text-align:left}td.na{color:#98a6b5}
.csv{font-size:12px;margin:-10px 0 0 4px}.csv a{color:#2e86de}
footer{color:#8796a6;font-size:12px;text-align:center;padding:16px}
</style></head><body>
<header><h1>School Missions · player report</h1><p>)"
    << esc(f.source) << " · "
    << (f.fromDay.empty() && f.toDay.empty() ? std::string("all days")
                                              : "from " + esc(f.fromDay.empty() ? "the first day" : f.fromDay) + " to " +
                                                    esc(f.toDay.empty() ? "the last day" : f.toDay) + " (UTC)")
    << R"(</p></header><main><div class="cards">)";
  // `what` is written without escaping, so it is meant for fixed text from this function; values
  // that are strings go through figureCard, which escapes them.
  auto card = [&](long v, const char* what) { s << "<div class=\"card\"><b>" << v << "</b><span>" << what << "</span></div>"; };
  card(f.players, "players (installs)");
  card(f.sessions, "sessions");
  card(f.events, "events");
  card(f.levels[0].playersStarted, "started level 1");
  card(completedAll, "finished all twenty levels");
  s << "</div><div class=\"cards\">";
  auto figureCard = [&](const std::string& v, const char* what) {
    s << "<div class=\"card\"><b>" << esc(v) << "</b><span>" << what << "</span></div>";
  };
  figureCard(num(f.summary.sessionsPerPlayer), "sessions per player");
  figureCard(num(f.summary.sessionSecondsMedian) + " s", "median session length");
  figureCard(num(f.summary.sessionSecondsMean) + " s", "mean session length");
  figureCard(num(f.summary.interstitialsPerSession), "interstitial requests per session");
  s << "</div>";
  {
    // Say which runs the figures count, so a publisher never mistakes a bot's play for a player's.
    std::string counted, left;
    // Splits the modes by the same rule computeFigures filters with. With 12 played and 3 scripted
    // sessions and scripted runs not included, the line reads "Sessions counted: 12 played. Left
    // out: 3 scripted".
    for (const auto& [mode, n] : f.sessionsByMode) {
      std::string& to = (f.includesScripted || mode == "played") ? counted : left;
      to += (to.empty() ? "" : ", ") + std::to_string(n) + " " + mode;
    }
    s << "<p class=\"runs\">Sessions counted: " << esc(counted.empty() ? "none" : counted);
    if (!left.empty()) s << ". Left out: " << esc(left) << " (the report counts them with --include-scripted)";
    s << ". Frame rates come from played runs only.</p>";
  }
  s << barChart("Level funnel: players who started, completed and failed each level",
                {"started", "completed", "failed"}, {palette[0], palette[1], palette[2]}, funnel, " players");
  s << csvLink("levels.csv");
  s << barChart("Conversion per level (percent): of the players who started it, who completed it; of those who "
                "started level 1, who reached it",
                {"completed", "reached"}, {palette[1], palette[0]}, conversion, "%");
  s << retentionTable(f) << breakdownTable(f);
  s << barChart("Where players stop: players whose furthest level is this one, not completed", {"players"},
                {palette[3]}, stops, " players");
  s << timeChart(f);
  s << barChart("Failures per level (caught by a guard)", {"failures"}, {palette[2]}, failures, "");
  s << barChart("Frame rate reported by devices (frames per second)", {"reports"}, {palette[4]}, fps, "")
    << csvLink("frame-rates.csv");
  s << barChart("Promotion of our other games, per game", {"icon taps", "banner taps", "interstitial taps", "interstitials shown"},
                palette, promos, "")
    << csvLink("promotions.csv");
  s << barChart("Interstitial requests per placement", {"requests"}, {palette[3]}, placements, "")
    << csvLink("interstitials.csv");
  s << barChart("Sessions per day (UTC)", {"sessions"}, {palette[0]}, days, "") << csvLink("sessions-per-day.csv");
  s << "</main><footer>Made by analytics-collector from the stored events; report.json beside this page holds the "
       "same figures.</footer></body></html>\n";
  return s.str();
}

bool writeReport(const Figures& figures, const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An existing directory is no error. `ec` keeps the call from throwing, and if the directory
  // could not be made, opening the first file in it fails below and is reported there.
  fs::create_directories(dir, ec);
  std::map<std::string, std::string> files = figuresCsv(figures);
  files["index.html"] = reportHtml(figures);
  files["report.json"] = figuresJson(figures);
  // Stops at the first file that fails and sets `error` only then. Files already written in this
  // call stay, so after a failure the directory can hold a mix of new and earlier output.
  for (const auto& [name, text] : files) {
    std::ofstream out(fs::path(dir) / name, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      error = "cannot write " + (fs::path(dir) / name).string();
      return false;
    }
  }
  return true;
}

}  // namespace collector
