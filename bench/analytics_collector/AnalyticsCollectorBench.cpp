// The analytics collector's throughput and the report's cost:
//  1. batches of 50 events stored per second by one collector, its store calls on one thread
//     (SQLite; ClickHouse on loopback when clickhouse-server is installed), against the same
//     HTTP round trips into a store that keeps nothing (the baseline, measured in the same run);
//  2. the report over one million events: reading them back, computing the figures, writing
//     the page, in both stores;
//  3. with `load`: the collector's HTTP side under 200 parallel clients posting batches, beside
//     1,000 idle connections and 20 slow clients, into a store that keeps nothing (the server's
//     own figures, not the store's); baseline in the same run: the same answers behind the HTTP
//     library's server with its defaults.
//   bench_analytics_collector [SECONDS_PER_STORE] [REPORT_EVENTS]
//   bench_analytics_collector load [--seconds N] [--clients N] [--idle N] [--slow N]
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "bench/server_load/ServerLoad.h"
#include "tools/analytics-collector/CollectorServer.h"
#include "tools/analytics-collector/Report.h"
#include "tools/analytics-collector/Store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a store costs beyond the collector's own work: nothing kept.
struct NullStore final : collector::Store {
  bool store(const std::vector<collector::Event>&, std::string&) override { return true; }
  bool readAll(std::vector<collector::Event>&, std::string&) override { return true; }
  std::string describe() const override { return "nothing (baseline)"; }
};

const std::string kInstall(32, 'c');

// A batch as the game sends it: 50 events with the game's names.
std::string batchBody(long& counter) {
  static const char* names[] = {"Level_No_3_Play", "FPS_60", "Pause_Btn_Clicked", "Level_No_3_Complete", "level_3_complete"};
  nlohmann::json events = nlohmann::json::array();
  for (int i = 0; i < 50; ++i, ++counter)
    events.push_back({{"id", counter},     {"uid", kInstall + "-" + std::to_string(counter)},
                      {"install", kInstall}, {"session", "bench"},
                      {"name", names[i % 5]}, {"time", 1798000000000 + counter},
                      {"version", "1.0"},    {"platform", "linux-x86_64"}});
  return nlohmann::json{{"apiKey", "KEY"}, {"events", events}}.dump();
}

// Batches per second stored through HTTP by one client sending one batch after another.
double batchesPerSecond(collector::Store& store, double seconds, long& counter) {
  collector::CollectorServer server(store);
  const int port = server.bind("127.0.0.1", 0);
  std::thread t([&] { server.run(); });
  httplib::Client client("127.0.0.1", port);
  long batches = 0;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  const auto start = Clock::now();
  while (Clock::now() < until) {
    auto res = client.Post("/events", batchBody(counter), "application/json");
    if (!res || res->status != 200) {
      std::fprintf(stderr, "batch refused: %s\n", res ? res->body.c_str() : "no answer");
      break;
    }
    ++batches;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  client.stop();
  server.stop();
  t.join();
  return double(batches) / elapsed;
}

// Seconds to read every event back, compute the figures and write the page.
double reportSeconds(collector::Store& store, const fs::path& out) {
  const auto start = Clock::now();
  std::vector<collector::Event> events;
  std::string error;
  if (!store.readAll(events, error)) std::fprintf(stderr, "read: %s\n", error.c_str());
  const auto figures = collector::computeFigures(std::move(events), store.describe());
  if (!collector::writeReport(figures, out.string(), error)) std::fprintf(stderr, "report: %s\n", error.c_str());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One million events (or `count`) of 2,000 players over twenty levels, stored in chunks.
void fill(collector::Store& store, long count) {
  std::vector<collector::Event> chunk;
  std::string error;
  for (long i = 0; i < count; ++i) {
    const long player = i % 2000, step = i / 2000;
    const std::string install = std::to_string(100000 + player) + std::string(26, 'p');
    const int level = int(step / 3 % 20) + 1;
    static const char* kinds[] = {"_Play", "_Complete", "_Fail"};
    std::string name = step % 7 == 6 ? "FPS_" + std::to_string(40 + player % 21)
                                     : "Level_No_" + std::to_string(level) + kinds[step % 3 == 2 && player % 4 ? 1 : step % 3];
    chunk.push_back({install + "-" + std::to_string(step + 1), install, "s" + std::to_string(step / 60), name,
                     1798000000000 + step * 5000 + player, "1.0", "linux-x86_64", "played"});
    if (chunk.size() == 20000 || i + 1 == count) {
      if (!store.store(chunk, error)) std::fprintf(stderr, "fill: %s\n", error.c_str());
      chunk.clear();
    }
  }
}

int underLoad(int argc, char** argv) {
  benchload::LoadSettings s;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto number = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--seconds") s.seconds = std::max(1.0, number());
    else if (a == "--clients") s.clients = std::max(1, int(number()));
    else if (a == "--idle") s.idle = std::max(0, int(number()));
    else if (a == "--slow") s.slow = std::max(0, int(number()));
    else return std::fprintf(stderr, "usage: bench_analytics_collector load [--seconds N] [--clients N] [--idle N] [--slow N]\n"), 2;
  }
  benchload::raiseDescriptorLimit();
  long counter = 1;
  const std::string body = batchBody(counter);
  const std::string request = "POST /events HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const auto requestText = [&](size_t) { return request; };
  std::printf("collector on loopback: %d parallel clients posting batches of 50 events for %.0f s, %d idle connections"
              " and %d slow clients beside them (nothing stored)\n",
              s.clients, s.seconds, s.idle, s.slow);
  benchload::printHeader();

  NullStore none;
  collector::CollectorServer guarded(none);
  benchload::Subject ours{[&] { return guarded.bind("127.0.0.1", 0); }, [&] { guarded.run(); },
                          [&] { guarded.stop(); }, [&] { return guarded.running(); }};
  const benchload::Figures measured = benchload::measure(ours, s, requestText);
  benchload::printRow("collector", measured);

  collector::CollectorServer answers(none);
  httplib::Server plain;
  plain.Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  plain.Post("/events", [&](const httplib::Request& req, httplib::Response& res) { answers.takeBatch(req.body, res); });
  benchload::Subject defaults{[&] { return plain.bind_to_any_port("127.0.0.1"); }, [&] { plain.listen_after_bind(); },
                              [&] { plain.stop(); }, [&] { return plain.is_running(); }};
  const benchload::Figures base = benchload::measure(defaults, s, requestText);
  benchload::printRow("library defaults", base);
  benchload::printVerdict(measured, &base);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "load") return underLoad(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
  const long reportEvents = argc > 2 ? std::atol(argv[2]) : 1000000;
  const fs::path dir = fs::temp_directory_path() / ("bench-collector-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  long counter = 1;

  NullStore none;
  auto sqlite = collector::openSqliteStore((dir / "events.sqlite").string(), error);
  if (!sqlite) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  const double baseline = batchesPerSecond(none, seconds, counter);
  const double intoSqlite = batchesPerSecond(*sqlite, seconds, counter);
  std::printf("batches of 50 events per second, one client, one store thread:\n");
  std::printf("  %-28s %8.0f batches/s (%8.0f events/s)\n", "baseline (nothing stored)", baseline, baseline * 50);
  std::printf("  %-28s %8.0f batches/s (%8.0f events/s)  %.2fx the baseline's time\n", "SQLite (WAL, synchronous)",
              intoSqlite, intoSqlite * 50, baseline / intoSqlite);

  pid_t clickhouse = -1;
  std::unique_ptr<collector::Store> ch;
  // Loopback ports of this run's own server, apart from other runs by the process id.
  const std::string http = std::to_string(18100 + ::getpid() % 800), tcp = std::to_string(19100 + ::getpid() % 800);
  const std::string url = "http://127.0.0.1:" + http + "/";
  if (fs::exists("/usr/sbin/clickhouse-server")) {
    std::vector<std::string> args = {SM_CLICKHOUSE_SCRIPT, http, tcp, (dir / "clickhouse").string()};
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn(&clickhouse, cargs[0], nullptr, nullptr, cargs.data(), environ);
    for (int i = 0; i < 300 && !ch; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ch = collector::openClickHouseStore(url, error);
    }
    if (ch) {
      const double intoClickHouse = batchesPerSecond(*ch, seconds, counter);
      std::printf("  %-28s %8.0f batches/s (%8.0f events/s)  %.2fx the baseline's time\n", "ClickHouse (loopback HTTP)",
                  intoClickHouse, intoClickHouse * 50, baseline / intoClickHouse);
    } else {
      std::printf("  ClickHouse did not start: %s\n", error.c_str());
    }
  } else {
    std::printf("  ClickHouse: clickhouse-server is not installed\n");
  }

  std::printf("report over %ld events (read back, figures, page):\n", reportEvents);
  auto big = collector::openSqliteStore((dir / "million.sqlite").string(), error);
  fill(*big, reportEvents);
  std::printf("  %-28s %8.2f s\n", "SQLite", reportSeconds(*big, dir / "report-sqlite"));
  if (ch) {
    // A fresh table for the million: drop what the throughput run left.
    httplib::Client("127.0.0.1", std::stoi(http)).Post("/?query=TRUNCATE%20TABLE%20events", "", "text/plain");
    auto bigCh = collector::openClickHouseStore(url, error);
    fill(*bigCh, reportEvents);
    std::printf("  %-28s %8.2f s\n", "ClickHouse", reportSeconds(*bigCh, dir / "report-clickhouse"));
  }
  if (clickhouse > 0) {
    ::kill(clickhouse, SIGTERM);
    ::waitpid(clickhouse, nullptr, 0);
  }
  fs::remove_all(dir);
  return 0;
}
