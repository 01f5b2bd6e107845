#pragma once
// What the game asks of the platform: identity, frame rate, quality, quit,
// opening addresses and packaged text resources.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AppInfo.h"
#include "engine/core/Folders.h"

namespace eng {

class Log;
class Trace;

class Application {
 public:
  Application(Log& log, Trace& trace) : log_(log), trace_(trace) {}

  AppInfo& info() { return info_; }
  const AppInfo& info() const { return info_; }
  const std::string& identifier() const { return info_.identifier; }
  const std::string& version() const { return info_.version; }

  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  /// Render quality: 0 low, 1 medium, 2 high.
  int qualityLevel() const { return qualityLevel_; }
  void setQualityLevel(int level);
  /// What the renderer draws the 3D view at, reported by it each frame: the share of the
  /// quality level's resolution (it lowers that first when frames run long, down to 0.6), and
  /// whether frames stay too long even at the lowest, so that only fewer features would help.
  float renderScale() const { return renderScale_; }
  bool renderScaleAtLowest() const { return renderScaleAtLowest_; }
  void setRenderScale(float scale, bool lowestIsNotEnough) {
    renderScale_ = scale;
    renderScaleAtLowest_ = lowestIsNotEnough;
  }

  /// Asks the program to end after the current frame.
  void quit();
  bool quitRequested() const { return quitRequested_; }

  /// Opens `url` with the system opener (exec, never a shell). URLs with control
  /// characters or a scheme other than http, https or market are refused. Traced as "url".
  bool openUrl(std::string_view url);
  /// Opens a web page the player reads (store, privacy policy) as openUrl does, but only over
  /// https: anything else, plain http above all, is refused with an error line.
  bool openWebPage(std::string_view url);
  /// Replaces the opener (headless runs record only; tests capture).
  void setUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
  static bool isOpenableUrl(std::string_view url);

  /// An address the system opener could not open, and why.
  struct UrlFailure {
    std::string url;
    std::string reason;
  };
  /// The failures seen since the last call, oldest first: no opener program, or one that
  /// ended with an error (which is known only when it ends, so they arrive later). Main thread.
  std::vector<UrlFailure> takeUrlFailures();

  /// The game's data folder: the app's --assets, else defaultAssetsDir().
  const std::string& assetsDir() const { return assetsDir_; }
  void setAssetsDir(std::string dir) { assetsDir_ = std::move(dir); }
  /// Path of `file` inside the data folder.
  std::string assetPath(std::string_view file) const { return assetsDir_ + "/" + std::string(file); }
  /// $SM_ASSETS_DIR, else the installed data beside the executable (../share/school-missions),
  /// else the source tree's assets/ folder.
  static std::string defaultAssetsDir();
  /// The installed data folder for an executable at `executable`, when it holds the game's data.
  static std::optional<std::string> installedAssetsDir(const std::string& executable);

  /// Folder of packaged resources (assets/resources).
  void setResourceDir(std::string dir) { resourceDir_ = std::move(dir); }
  /// Text of the packaged resource `name` (file name without extension, looked up as
  /// name, name.json, name.txt); nullopt when absent or the name is not a plain name.
  std::optional<std::string> loadTextResource(std::string_view name) const;

  /// The folders the game writes to (settings, data, caches, logs); empty paths when none.
  const Folders& folders() const { return folders_; }
  void setFolders(Folders folders) { folders_ = std::move(folders); }
  /// Folder for SDK state that must be kept (the analytics queue, the consent answer).
  const std::string& dataDir() const { return folders_.data; }
  /// Folder for what can be made again (light bake, thumbnails).
  const std::string& cacheDir() const { return folders_.cache; }
  /// All folders under `dir`, as --data-dir does.
  void setDataDir(const std::string& dir) { folders_ = Folders::under(dir); }
  bool headless() const { return headless_; }
  void setHeadless(bool h) { headless_ = h; }
  /// True when a script, not a person, drives this run (the analytics tell such runs apart).
  bool scripted() const { return scripted_; }
  void setScripted(bool s) { scripted_ = s; }

 private:
  Log& log_;
  Trace& trace_;
  AppInfo info_;
  int targetFrameRate_ = -1;
  int qualityLevel_ = 2;
  float renderScale_ = 1;
  bool renderScaleAtLowest_ = false;
  bool quitRequested_ = false;
  bool headless_ = true;
  bool scripted_ = false;
  std::string assetsDir_ = defaultAssetsDir();
  std::string resourceDir_;
  Folders folders_;
  std::function<void(const std::string&)> opener_;
  // Shared with the threads that wait for opener programs, which may outlive the application.
  struct UrlFailures;
  std::shared_ptr<UrlFailures> urlFailures_;
};

/// Path of `file` in the active engine's data folder (the default folder when no engine runs).
std::string assetPath(std::string_view file);

/// Starts `program` with `args` detached, without a shell; false when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace eng
