// Stored-settings files as a crash or a curious player may leave them: reading one must never
// crash, and a file that reads must keep its values through a write and a second read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Trace.h"

namespace {

/// One scratch file for the whole run, removed when the fuzzer exits.
struct Scratch {
  std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/sm-fuzz-prefs-" +
                     std::to_string(::getpid());
  ~Scratch() {
    std::remove(path.c_str());
    std::remove((path + ".tmp").c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  const std::string& path = scratch.path;
  static eng::Trace trace;
  static eng::Log log(trace);
  log.setEcho(false);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  eng::Prefs prefs(log, trace);
  prefs.open(path);
  const int unlocked = prefs.getInt("kKEYMaxUnlockedLvl", 0);
  const bool had = prefs.hasKey("kKEYMaxUnlockedLvl");
  // A write keeps every entry it read, so a reopened file gives the same values back.
  prefs.setInt("fuzz.touched", 1);
  eng::Prefs again(log, trace);
  again.open(path);
  if (again.hasKey("kKEYMaxUnlockedLvl") != had || again.getInt("kKEYMaxUnlockedLvl", 0) != unlocked ||
      again.getInt("fuzz.touched", 0) != 1)
    std::abort();
  return 0;
}
