#include "engine/core/LogFile.h"

#include "engine/core/CrashSymbols.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace eng {

namespace {

// The file the crash report goes to; read by the signal handler, so a plain global.
volatile sig_atomic_t gCrashFd = -1;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Read by the signal handler: a plain buffer, always ending in a nought.
char gCrashNote[1024] = {};

// Loops because write() may accept fewer bytes than asked. An interrupted call is retried; any
// other failure drops the rest silently, since the log has nowhere to report it.
void writeAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n, size -= size_t(n);
  }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
  }
  return "a fatal signal";
}

// The bare backtrace comes first, with async-signal-safe calls only (apart from backtrace(),
// whose library was loaded beforehand); the one with names and lines, which reads the debug
// symbols and may itself fail in a broken process, after it.
void onFatalSignal(int sig) {
  const int fd = gCrashFd;
  void* frames[64];
  const int count = backtrace(frames, 64);
  for (int out : {fd, int(STDERR_FILENO)}) {
    if (out < 0) continue;
    writeText(out, "\n=== School Missions stopped on ");
    writeText(out, signalName(sig));
    writeText(out, " ===\n");
    if (gCrashNote[0]) {
      writeText(out, gCrashNote);
      writeText(out, "\n");
    }
    writeText(out, "Backtrace:\n");
    backtrace_symbols_fd(frames, count, out);
  }
  if (fd >= 0) ::fsync(fd);
  for (int out : {fd, int(STDERR_FILENO)}) {
    if (out < 0) continue;
    writeText(out, "Backtrace with functions and lines (from the debug symbols, where installed):\n");
    writeSymbolizedBacktrace(out, frames, count);
    writeText(out, "=== end of report ===\n");
  }
  if (fd >= 0) ::fsync(fd);
  // The handler was installed to run once: the signal raised again ends the process as it would have.
  ::raise(sig);
}

std::string timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps just the part below one second, 0 to 999, to go with the whole seconds
  // from gmtime_r, which are in UTC, hence the Z.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
  return buf;
}

}  // namespace

LogFile::~LogFile() {
  if (fd_ < 0) return;
  // Cleared before closing, so that a later crash doesn't write into an unrelated file that was
  // given the same descriptor number.
  if (gCrashFd == fd_) gCrashFd = -1;
  ::close(fd_);
}

bool LogFile::open(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(dir) / kFileName;
  std::error_code ec;
  const auto earlier = [&](int n) { return fs::path(file).concat("." + std::to_string(n)); };
  for (int n = kEarlierLogs - 1; n >= 1; --n)
    if (fs::exists(earlier(n), ec)) fs::rename(earlier(n), earlier(n + 1), ec);
  if (fs::exists(file, ec)) fs::rename(file, earlier(1), ec);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write the log file " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = file.string();
  written_ = 0;
  cut_ = false;
  return true;
}

// Expects the caller to hold mutex_ and fd_ to be open; write() ensures both.
void LogFile::writeRaw(std::string_view bytes) {
  writeAll(fd_, bytes.data(), bytes.size());
  written_ += bytes.size();
}

void LogFile::setCrashNote(std::string_view note) {
  // The first byte last: a crash meanwhile reads no note, never half of one.
  gCrashNote[0] = 0;
  const size_t n = std::min(note.size(), sizeof gCrashNote - 1);
  if (n > 1) std::memcpy(gCrashNote + 1, note.data() + 1, n - 1);
  gCrashNote[n] = 0;
  if (n > 0) gCrashNote[0] = note[0];
}

void LogFile::write(std::string_view level, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0 || cut_) return;
  std::string line = timestamp() + " [" + std::string(level) + "] " + std::string(text) + "\n";
  // The line that would pass the cap is dropped whole. With a cap of 100 and 90 bytes written, a
  // 20-byte line triggers the marker, which may itself go past the cap; cut_ then silences later
  // calls.
  if (written_ + line.size() > maxBytes_) {
    cut_ = true;
    writeRaw(timestamp() + " [log cut: it reached its size limit; later lines went to the console only]\n");
    return;
  }
  writeRaw(line);
}

void LogFile::reportFatalSignals() {
  if (fd_ < 0) return;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own report says more than ours; leave its handlers in place.
  return;
#else
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder now, not inside the handler
  gCrashFd = fd_;
  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  // SA_RESETHAND restores the default action before the handler runs, and SA_NODEFER leaves the
  // signal unblocked, so the handler's raise() takes effect at once instead of re-entering it.
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
#endif
}

}  // namespace eng
