/*
 * Carries out the program's requests to the system: finding the data folder, opening addresses,
 * starting programs and reading text resources. Addresses pass a scheme and character check, then
 * go to a replacement opener if one is set, or to xdg-open when not headless. A detached thread
 * waits for each opener that starts and puts failures in a shared, locked list, which
 * takeUrlFailures empties. Quit and quality requests are only recorded and traced here.
 */
#include "engine/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

// POSIX leaves this declaration to the program; it hands children our own environment.
extern char** environ;

namespace eng {

// Goes up two levels from the executable: /usr/bin/game gives /usr/share/school-missions. The
// folder counts only if it holds app.json.
std::optional<std::string> Application::installedAssetsDir(const std::string& executable) {
  std::error_code ec;
  const std::filesystem::path dir =
      std::filesystem::path(executable).parent_path().parent_path() / "share" / "school-missions";
  if (!std::filesystem::is_regular_file(dir / "app.json", ec)) return std::nullopt;
  return dir.lexically_normal().string();
}

std::string Application::defaultAssetsDir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("SM_ASSETS_DIR"); env && *env) return env;
  // An installed game carries its data; a build run from its tree falls through to the source.
  std::error_code ec;
  // Linux's link to the running executable, so the result does not depend on the working
  // directory.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    if (auto installed = installedAssetsDir(self.string())) return *installed;
#ifdef SM_SOURCE_DIR
  return std::string(SM_SOURCE_DIR) + "/assets";
#else
  return "assets";
#endif
}

std::string assetPath(std::string_view file) {
  if (Engine* e = Engine::active()) return e->app().assetPath(file);
  return Application::defaultAssetsDir() + "/" + std::string(file);
}

void Application::setQualityLevel(int level) {
  // Out-of-range levels go to the nearest end: -1 becomes 0 and 5 becomes 2.
  qualityLevel_ = level < 0 ? 0 : (level > 2 ? 2 : level);
  trace_.emit("quality", {{"level", qualityLevel_}});
}

void Application::quit() {
  // Repeated calls log and trace only once.
  if (!quitRequested_) {
    log_.info("Application quit requested");
    trace_.emit("quit");
  }
  quitRequested_ = true;
}

bool Application::isOpenableUrl(std::string_view url) {
  // The bytes must be unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative and
  // refused as control characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("market://");
}

// Owned jointly by the application and the waiting threads; the mutex covers adding on one side
// and taking on the other.
struct Application::UrlFailures {
  std::mutex lock;
  std::vector<UrlFailure> list;
  void add(UrlFailure f) {
    std::lock_guard<std::mutex> g(lock);
    list.push_back(std::move(f));
  }
};

bool Application::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    log_.error("Refused to open address \"" + std::string(url.substr(0, 200)) + "\"");
    return false;
  }
  std::string u(url);
  log_.info("Opening " + u);
  trace_.emit("url", {{"opened", u}});
  // A replacement opener is used even when headless. Headless without one, the address is only
  // logged and traced.
  if (opener_) {
    opener_(u);
  } else if (!headless_) {
    if (!urlFailures_) urlFailures_ = std::make_shared<UrlFailures>();
    // The opener's exit status says whether anything opened; it is read when it ends.
    pid_t pid;
    std::vector<char*> argv{const_cast<char*>("xdg-open"), u.data(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
      urlFailures_->add({u, "no program to open it (xdg-open)"});
    } else {
      // Everything is captured by value, including a share of the failure list, because the thread
      // may run on after this call and the application are gone.
      std::thread([pid, u, failures = urlFailures_] {
        int status = 0;
        if (waitpid(pid, &status, 0) < 0) return;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
          failures->add({u, WIFEXITED(status) ? "the opener failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                              : "the opener was stopped"});
      }).detach();
    }
  }
  // True means the address was accepted, not that it opened; later failures come through
  // takeUrlFailures.
  return true;
}

bool Application::openWebPage(std::string_view url) {
  if (!url.starts_with("https://")) {
    log_.error("Refused to open web page \"" + std::string(url.substr(0, 200)) + "\": only https pages are opened");
    return false;
  }
  return openUrl(url);
}

std::vector<Application::UrlFailure> Application::takeUrlFailures() {
  std::vector<UrlFailure> out;
  // The list does not exist until the first xdg-open attempt.
  if (!urlFailures_) return out;
  std::lock_guard<std::mutex> g(urlFailures_->lock);
  out.swap(urlFailures_->list);
  return out;
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The argument pointers borrow the caller's strings, which need to last only until posix_spawnp
  // returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Reap it in the background so it never lingers as a zombie.
  std::thread([pid] { int st; waitpid(pid, &st, 0); }).detach();
  return true;
}

std::optional<std::string> Application::loadTextResource(std::string_view name) const {
  // Refuses names that could lead out of the resource folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
    return std::nullopt;
  // The exact name wins, then .json, then .txt.
  for (const char* ext : {"", ".json", ".txt"}) {
    std::ifstream in(resourceDir_ + "/" + std::string(name) + ext, std::ios::binary);
    if (!in) continue;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  return std::nullopt;
}

}  // namespace eng
