#include "app/Run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Replay.h"
#include "app/Script.h"
#include "app/WindowMemory.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/LogFile.h"
#include "engine/nav/Navigation.h"
#include "engine/net/NetSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Display.h"
#include "engine/platform/PointerSink.h"
#include "engine/platform/XdgFolders.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/Scenes.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Presses and drags in the window go to the interface layer.
struct UiPointer final : eng::PointerSink {
  eng::UiSystem& ui;
  explicit UiPointer(eng::UiSystem& u) : ui(u) {}
  void pointerDown(float x, float y) override { ui.pointerDown(x, y); }
  void pointerMove(float x, float y) override { ui.pointerMove(x, y); }
  void pointerUp(float x, float y) override { ui.pointerUp(x, y); }
  void pointerHover(float x, float y) override { ui.pointerHover(x, y); }
};

// Returns the status for bad input or failed set-up, so that run() can report and leave in one
// statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "school-missions: %s\n", message.c_str());
  return 2;
}

// Fails only when the file cannot be opened. An empty file succeeds and gives an empty text.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int run(const Options& o) {
  if (o.showVersion) {
    std::printf("school-missions %s\n", eng::buildVersion());
    return 0;
  }
  // ---- everything that can be wrong with the input is checked before the game starts
  std::string error;
  std::string assets = o.assetsDir.empty() ? eng::Application::defaultAssetsDir() : o.assetsDir;
  eng::AppInfo info;
  if (!eng::loadAppInfo(assets + "/app.json", info, error)) return fail(error);
  if (!o.publisherBase.empty()) info.publisherBase = o.publisherBase;
  if (!o.analyticsCollector.empty()) info.analyticsCollector = o.analyticsCollector;
  if (!o.probe.empty()) info.probeUrl = o.probe;
  if (o.probeTimeout > 0) info.probeTimeoutSeconds = o.probeTimeout;
  std::optional<eng::Recording> replay;
  std::string replayDir;  // a replay's private data folder, removed at the end
  if (!o.replay.empty()) {
    replay = readReplay(o.replay, error);
    if (!replay) return fail(error);
    if (o.dataDir.empty() && (replayDir = makeReplayDataDir(error)).empty()) return fail(error);
  }
  struct RemoveAtEnd {
    std::string dir;
    ~RemoveAtEnd() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } removeReplayDir{replayDir};
  // A player's files go to the XDG folders; --data-dir puts all of them in one folder instead, and
  // a replay in a folder of its own.
  const std::string oneFolder = !replayDir.empty() ? replayDir : o.dataDir;
  const eng::Folders folders =
      oneFolder.empty() ? eng::xdgFolders("school-missions", [](const char* v) { return std::getenv(v); })
                        : eng::Folders::under(oneFolder);
  if (!eng::prepareFolders(folders, error)) return fail(error);
  if (replay && !replayDir.empty() && !restoreReplayConfig(*replay, folders.config, error)) return fail(error);
  const eng::LayoutMove moved = oneFolder.empty() ? eng::moveOldLayout(folders) : eng::LayoutMove{};
  std::optional<Script> script;
  if (!o.script.empty()) {
    std::string text;
    if (!readFile(o.script, text)) return fail("cannot read script " + o.script);
    script = parseScript(text, o.script, error);
    if (!script) return fail(error);
  }

  bool rendering = !o.headless || o.offscreen;
  std::unique_ptr<eng::Clock> clock;
  if (rendering || o.realtime) clock = std::make_unique<eng::WallClock>();
  else clock = std::make_unique<eng::VirtualClock>();
  eng::LogFile logFile;  // outlives the engine, whose shutdown still logs
  eng::Engine engine(std::move(clock));
  if (!o.trace.empty() && !engine.trace().open(o.trace)) return fail("cannot write trace " + o.trace);
  engine.log().setEcho(!o.quiet);
  if (std::string why; logFile.open(folders.state, why)) {
    engine.log().setFile(&logFile);
    logFile.reportFatalSignals();
  } else {
    engine.log().warning(why);
  }

  eng::Application& application = engine.app();
  application.info() = info;
  application.setTargetFrameRate(info.targetFrameRate);
  application.setHeadless(!rendering);
  application.setScripted(script.has_value());
  application.setFolders(folders);
  for (const std::string& line : moved.moved) engine.log().info("Moved to the new folders: " + line);
  for (const std::string& line : moved.kept) engine.log().warning("Left in the old data folder: " + line);
  application.setAssetsDir(assets);
  application.setResourceDir(assets + "/resources");
  engine.prefs().open(folders.config + "/prefs");

  engine.addSystem(std::make_unique<eng::NetSystem>(engine));
  engine.addSystem(std::make_unique<eng::AudioSystem>(engine, /*headless=*/!rendering || o.offscreen));
  // Agents move first, so their colliders follow them within the same physics step.
  engine.addSystem(std::make_unique<eng::NavSystem>(engine));
  engine.addSystem(std::make_unique<eng::PhysicsSystem>(engine));
  auto& ui = engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  // A replay's presses land where they did: on the interface laid out as it was.
  const int screenWidth = replay ? replay->header.screenWidth : o.width;
  const int screenHeight = replay ? replay->header.screenHeight : o.height;
  ui.setScreenSize(screenWidth, screenHeight);

  std::unique_ptr<eng::Display> display;
  if (rendering) {
    eng::DisplaySettings ds;
    ds.width = screenWidth;
    ds.height = screenHeight;
    ds.fullscreen = o.fullscreen;
    ds.offscreen = o.offscreen;
    ds.gles = o.gles;
    if (!o.offscreen && !replay) applyRememberedWindow(engine.log(), folders.config, o, ds);
    display = eng::Display::create(engine, ds, error);
    if (!display) return fail("cannot open a display: " + error + " (try --headless or --offscreen)");
    display->renderer()->setUiSource([&ui](int w, int h) { return ui.buildDrawList(w, h); });
    // In a window the picture keeps pace by its resolution first; off-screen runs (and windows
    // asked for --fixed-resolution) draw at the quality level's own, so their pictures are the
    // same on every machine, however loaded.
    if (!o.offscreen && !o.fixedResolution) display->renderer()->setDynamicResolution(true);
#if defined(__SANITIZE_ADDRESS__)
    eng::Display::holdDriverUntilExit();
#endif
  }
  UiPointer pointer(ui);
  if (display) display->setPointerSink(&pointer);

  game::registerScenes(engine);
  // The autopilot is switched from outside the run: a recording keeps the switch, not the bot's steering.
  engine.setTapeCommandHandler("autopilot", [&engine](const std::string& arg) {
    std::string why;
    if (!game::setAutopilot(engine, arg == "on", why)) engine.log().warning("Replay: autopilot " + arg + ": " + why);
  });
  if (replay) {
    if (std::string why = replayRefusal(*replay, info.version, game::worldContentHash(), o.force); !why.empty())
      return fail("cannot play " + o.replay + ": " + why);
    if (replay->header.build != info.version || replay->header.contentHash != game::worldContentHash())
      engine.log().warning("Replay: played with --force; made by version " + replay->header.build +
                           (replay->header.contentHash != game::worldContentHash() ? " in another campus" : ""));
  }
  std::string first = replay ? "Gameplay" : o.startScene.empty() ? engine.sceneNameAt(0) : o.startScene;
  if (!engine.loadSceneByName(first)) return fail("unknown scene '" + first + "'");
  engine.log().info("School Missions " + info.version + (rendering ? (o.offscreen ? " (off-screen)" : "") : " (headless)"));
  engine.log().info("Game data from " + assets);

  // ---- one frame: events, simulation, picture, and the frame cap when a person watches
  double targetFrame = 0;
  auto last = std::chrono::steady_clock::now();
  // Headless on the virtual clock, a frame costs microseconds, so a script's `wait` would race
  // past answers that take real time to arrive. While any web request is in flight the virtual
  // clock is held to the wall clock: a script sees the same answers headless as in a window.
  eng::NetSystem* net = engine.system<eng::NetSystem>();
  const bool virtualTime = !rendering && !o.realtime;
  bool pacing = false;
  double pacedFromVirtual = 0;
  auto pacedFromWall = last;
  auto paceToNetwork = [&] {
    if (!virtualTime || !net || !net->holdsVirtualClock()) {
      pacing = false;
      return;
    }
    if (!pacing) {
      pacing = true;
      pacedFromVirtual = engine.clock().now();
      pacedFromWall = std::chrono::steady_clock::now();
      return;
    }
    std::this_thread::sleep_until(pacedFromWall + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(engine.clock().now() - pacedFromVirtual)));
  };
  auto frame = [&] {
    if (display) {
      if (display->pumpEvents() == false) application.quit();
      if (!replay) ui.setScreenSize(display->width(), display->height());
    }
    engine.tick();
    if (display) {
      display->present();
      int fps = application.targetFrameRate() > 0 ? application.targetFrameRate() : 60;
      targetFrame = 1.0 / fps;
      if (!o.offscreen) {
        auto next = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(targetFrame));
        std::this_thread::sleep_until(next);
      }
      last = std::chrono::steady_clock::now();
    } else if (o.realtime) {
      auto next = last + std::chrono::milliseconds(16);
      std::this_thread::sleep_until(next);
      last = std::chrono::steady_clock::now();
    } else {
      paceToNetwork();
    }
  };

  int status = 0;
  if (replay) startReplay(engine, std::move(*replay));
  if (script) {
    ScriptHooks hooks;
    hooks.frame = frame;
    if (display)
      hooks.screenshot = [&](const std::string& file, std::string& err) { return display->screenshot(file, err); };
    hooks.autopilot = [&](bool on, std::string& err) {
      // A playing recording has its own autopilot switches.
      return !engine.takeCommand("autopilot", on ? "on" : "off") || game::setAutopilot(engine, on, err);
    };
    hooks.alertOk = [&](std::string& err) { return game::dismissAlert(engine, err); };
    hooks.selectedLevel = [] { return game::selectedLevel(); };
    ScriptRunner runner(engine, hooks);
    status = runner.run(*script);
  } else if (engine.tape().playing()) {
    // Headless, the run ends with its recording; in a window the player takes over from there.
    while (!engine.tape().played() && !application.quitRequested()) frame();
    if (rendering) while (!application.quitRequested()) frame();
  } else if (!rendering) {
    double until = engine.clock().now() + o.seconds;
    while (engine.clock().now() < until && !application.quitRequested()) frame();
  } else {
    while (!application.quitRequested()) frame();
  }
  if (!o.replay.empty()) status = std::max(status, finishReplay(engine));
  engine.notifyQuit();
  if (display && !o.offscreen) rememberWindow(engine.log(), folders.config, *display);
  engine.trace().emit("exit", {{"status", status}});
  return status;
}

}  // namespace app
