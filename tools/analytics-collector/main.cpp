// analytics-collector: takes the game's analytics batches on the loopback interface and keeps
// them in SQLite (default) or ClickHouse; `analytics-collector report` turns them into a page.
//   analytics-collector [--port N] [--host ADDR] [--db FILE | --clickhouse URL] [--verbose]
//   analytics-collector report [--db FILE | --clickhouse URL] [--include-scripted] [--from DAY] [--to DAY] --out DIR
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/analytics-collector/CollectorServer.h"
#include "tools/common/ServerMain.h"
#include "tools/analytics-collector/Report.h"

namespace {

// Reads the command line, opens one event store and then goes one of two ways. With report it
// loads the stored events, computes the figures, writes the page and exits; otherwise it hands the
// store to a server that runs until a stop signal. The exit status is 2 for a command line it
// cannot use and 1 when the store, the report or the server fails.
constexpr int kDefaultPort = 8766;

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: analytics-collector [--port N] [--host ADDR] [--db FILE | --clickhouse URL] [--verbose]\n"
               "       analytics-collector report [--db FILE | --clickhouse URL] [--include-scripted]\n"
               "                                  [--from DAY] [--to DAY] --out DIR\n"
               "  --port N          port to listen on (default %d; 0 picks a free one)\n"
               "  --host ADDR       address to listen on (default 127.0.0.1)\n"
               "  --db FILE         SQLite database file (default analytics.sqlite)\n"
               "  --clickhouse URL  store in the ClickHouse server at URL (http://host:port/) instead\n"
               "  --out DIR         where report writes index.html and report.json\n"
               "  --include-scripted  report also counts scripted, headless and unknown runs\n"
               "  --from DAY, --to DAY  report only these UTC days (YYYY-MM-DD, both included)\n"
               "  --verbose         one line per batch\n"
               "The game posts its batches to http://ADDR:PORT/events.\n",
               kDefaultPort);
}

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  std::string host = "127.0.0.1", db = "analytics.sqlite", clickhouse, out;
  bool verbose = false, report = false;
  collector::ReportOptions reportOptions;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the current option and moves i past it, so the loop does not read
    // the value as an option; with nothing left it ends the program.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "analytics-collector: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    // The word counts only as the first argument, so report is already settled when the later
    // options are read. Without it, --from, --to and --include-scripted fall through to the
    // unknown option branch.
    if (i == 1 && a == "report") report = true;
    else if (a == "--port") {
      if (!tools::parsePort(value().c_str(), port)) {
        std::fprintf(stderr, "analytics-collector: --port takes a number from 0 to 65535\n");
        return 2;
      }
    } else if (a == "--host") host = value();
    else if (a == "--db") db = value();
    else if (a == "--clickhouse") clickhouse = value();
    else if (a == "--out") out = value();
    else if (a == "--verbose") verbose = true;
    else if (report && a == "--include-scripted") reportOptions.includeScripted = true;
    else if (report && (a == "--from" || a == "--to")) {
      // Binds to whichever bound the option names, so one check serves both. An empty day means no
      // bound, which is reached by leaving the option out.
      std::string& day = a == "--from" ? reportOptions.fromDay : reportOptions.toDay;
      day = value();
      if (!collector::isDay(day)) {
        std::fprintf(stderr, "analytics-collector: %s takes a day written YYYY-MM-DD, not %s\n", a.c_str(), day.c_str());
        return 2;
      }
    }
    else if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "analytics-collector: unknown option %s\n", a.c_str());
      usage(stderr);
      return 2;
    }
  }
  // Days of the form YYYY-MM-DD sort as text in calendar order: "2026-09-30" is less than
  // "2026-10-01" because the sixth character is 0 against 1. Equal days pass and give a report of
  // one day.
  if (!reportOptions.fromDay.empty() && !reportOptions.toDay.empty() && reportOptions.fromDay > reportOptions.toDay) {
    std::fprintf(stderr, "analytics-collector: --from %s is after --to %s\n", reportOptions.fromDay.c_str(),
                 reportOptions.toDay.c_str());
    return 2;
  }
  if (report && out.empty()) {
    std::fprintf(stderr, "analytics-collector: report needs --out DIR\n");
    return 2;
  }

  std::string error;
  // A ClickHouse URL wins over --db, whatever their order on the command line.
  auto store = clickhouse.empty() ? collector::openSqliteStore(db, error) : collector::openClickHouseStore(clickhouse, error);
  if (!store) {
    std::fprintf(stderr, "analytics-collector: %s\n", error.c_str());
    return 1;
  }

  if (report) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<collector::Event> events;
    if (!store->readAll(events, error)) {
      std::fprintf(stderr, "analytics-collector: cannot read the events: %s\n", error.c_str());
      return 1;
    }
    // Taken before the events are moved away below. It is the number read from the store, not the
    // number left after the day range and the run modes are applied.
    const size_t count = events.size();
    const collector::Figures figures = collector::computeFigures(std::move(events), store->describe(), reportOptions);
    if (!collector::writeReport(figures, out, error)) {
      std::fprintf(stderr, "analytics-collector: %s\n", error.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("analytics-collector: report of %zu event(s) in %s/index.html (%.2f s)\n", count, out.c_str(), seconds);
    return 0;
  }

  // Comes before the server is created, because a new thread inherits the signal mask of the
  // thread that starts it. A report has already returned by now and keeps the usual signal
  // handling.
  const sigset_t stopSignals = tools::blockStopSignals();

  // The server works on the store by reference; declared after it, the server is destroyed first.
  collector::CollectorServer server(*store);
  server.setVerbose(verbose);
  const int bound = server.bind(host, port);
  if (bound <= 0) {
    std::fprintf(stderr, "analytics-collector: cannot listen on %s:%d: %s\n", host.c_str(), port, std::strerror(errno));
    return 1;
  }
  // Prints the bound port, not the requested one: with --port 0 only bound tells where to connect.
  std::printf("analytics-collector listening on http://%s:%d/events, storing in %s\n", host.c_str(), bound,
              store->describe().c_str());
  // Output to a pipe or file is buffered in full, so without the flush a script waiting for this
  // line could wait as long as the server runs.
  std::fflush(stdout);
  // Set up before run, which occupies this thread until the server stops.
  tools::stopOnSignal(stopSignals, [&server] { server.stop(); });
  return server.run() ? 0 : 1;
}
