#pragma once
// Load on a server on loopback, as the server benchmarks put it: many parallel clients sending
// their requests as fast as they are answered; beside them connections that connect and say
// nothing (opened again whenever the server closes one), and slow clients that trickle their
// requests a byte at a time and never finish. Measured from connect to the last byte of the answer.
#include <functional>
#include <string>

namespace benchload {

struct LoadSettings {
  double seconds = 30;
  int clients = 200;
  int idle = 1000;
  int slow = 20;
};

/// A server to measure: binds a free loopback port, serves on a thread, stops.
struct Subject {
  std::function<int()> bind;
  std::function<void()> run, stop;
  std::function<bool()> running;
};

/// The whole request of a busy client's `k`-th turn, bytes as sent (it should ask to close).
using RequestText = std::function<std::string(size_t k)>;

struct Figures {
  long requests = 0;
  /// No answer within 5 s, refused, or a status other than 200.
  long errors = 0;
  double p50 = 0, p99 = 0, p999 = 0, max = 0;  // milliseconds
  long overOneSecond = 0;
  /// Every second of the run saw answers.
  bool serviceKept = false;
  /// Slow clients the server cut, idle connections it closed.
  long slowCuts = 0, idleCuts = 0;
  double seconds = 0;
};

/// Raises this process's descriptor limit to its hard limit (the load holds thousands).
void raiseDescriptorLimit();
Figures measure(Subject& subject, const LoadSettings& settings, const RequestText& request);
void printHeader();
void printRow(const char* name, const Figures& f);
/// Prints the ratios to the baseline and whether the target is met; true when it is.
bool printVerdict(const Figures& measured, const Figures* baseline);

}  // namespace benchload
