// The publisher server under load on loopback: many parallel clients asking the protocol's
// questions as fast as they are answered; beside them connections that connect and say nothing,
// and slow clients that trickle their requests a byte at a time and never finish.
//
// Measured: the server as publisher-server runs it (the guarded server: its listen queue, the
// watching of waiting connections, workers and per-connection deadlines). Baseline, in the same
// run and under the same load: the same answers from the HTTP library's server with the
// library's defaults. Printed: requests, errors (no answer within 5 s, refused, or a status other
// than 200), latency percentiles from connect to the last byte, requests slower than 1 s, whether
// every second of the run saw answers, the slow and idle connections the server cut, and the
// ratios to the baseline.
//
//   bench_publisher_server [--seconds N] [--clients N] [--idle N] [--slow N] [--no-baseline]
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bench/server_load/ServerLoad.h"
#include "tools/publisher-server/PublisherServer.h"

using namespace publisher;

namespace {

const char* const kTargets[] = {
    "/probe",
    "/CrossPromotion/GroupsController.php?unique_identifier=com.zk.schoolmissions",
    "/CrossPromotion/EnableController.php?unique_identifier=com.zk.schoolmissions",
    "/CrossPromotion/MoreApps.json?random=42.5",
    "/ZKAnalytics/com.zk.schoolmissions.json?random=7.25",
    "/CrossPromotion/Icons/com.zk.busdriver.png?random=3",
};

std::string requestText(size_t k) {
  return "GET " + std::string(kTargets[k % std::size(kTargets)]) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  benchload::LoadSettings s;
  bool baseline = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--seconds") s.seconds = std::max(1.0, number());
    else if (a == "--clients") s.clients = std::max(1, int(number()));
    else if (a == "--idle") s.idle = std::max(0, int(number()));
    else if (a == "--slow") s.slow = std::max(0, int(number()));
    else if (a == "--no-baseline") baseline = false;
    else {
      std::fprintf(stderr,
                   "usage: bench_publisher_server [--seconds N] [--clients N] [--idle N] [--slow N] [--no-baseline]\n");
      return 2;
    }
  }
  benchload::raiseDescriptorLimit();
  const std::vector<std::string> roots = {std::string(SM_SOURCE_DIR) + "/assets/publisher", SM_PUBLISHER_BUILD_ROOT};

  std::printf("publisher server on loopback: %d parallel clients for %.0f s, %d idle connections and %d slow clients beside them\n",
              s.clients, s.seconds, s.idle, s.slow);
  benchload::printHeader();

  PublisherServer guarded{PublisherTree(roots)};
  benchload::Subject ours{[&] { return guarded.bind("127.0.0.1", 0); }, [&] { guarded.run(); },
                          [&] { guarded.stop(); }, [&] { return guarded.running(); }};
  const benchload::Figures measured = benchload::measure(ours, s, requestText);
  benchload::printRow("publisher-server", measured);

  benchload::Figures base;
  if (baseline) {
    // The same answers behind the library's own defaults.
    PublisherServer answers{PublisherTree(roots)};
    httplib::Server plain;
    plain.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
      Answer a = answers.answer(req.path, req.get_param_value("unique_identifier"));
      res.status = a.status;
      res.set_content(std::move(a.body), a.contentType);
    });
    benchload::Subject defaults{[&] { return plain.bind_to_any_port("127.0.0.1"); }, [&] { plain.listen_after_bind(); },
                                [&] { plain.stop(); }, [&] { return plain.is_running(); }};
    base = benchload::measure(defaults, s, requestText);
    benchload::printRow("library defaults", base);
  }
  benchload::printVerdict(measured, baseline ? &base : nullptr);
  return 0;
}
