#pragma once
// What the local servers' command lines share: reading a port, and stopping on Ctrl-C or a
// kill outside a signal handler.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

namespace tools {

/// A port from 0 (any free one) to 65535; false for anything else.
inline bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < 0 || v > 65535) return false;
  port = int(v);
  return true;
}

/// Blocks SIGINT and SIGTERM in this thread and every thread started after it; call it first.
/// Returns the set to hand to stopOnSignal.
inline sigset_t blockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

/// Calls `stop` from a thread of its own once one of `signals` arrives.
template <class Stop>
void stopOnSignal(sigset_t signals, Stop stop) {
  std::thread([signals, stop]() mutable {
    int sig = 0;
    sigwait(&signals, &sig);
    stop();
  }).detach();
}

}  // namespace tools
