#include "game/core/GameSounds.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <future>
#include <optional>
#include <fstream>
#include <sstream>

#include "engine/audio/MidiMusic.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "game/core/GTSoundManager.h"
#include "game/core/MusicScores.h"

namespace {

using eng::synth::Wave;

// ---- stand-ins for runs nobody hears: both loops 4 bars of 2 s, every note fading in and out.

eng::AudioClipPtr makeMenuStandIn() {
  const std::vector<int> lead = {72, 76, 79, 76, 84, 79, 76, 79,  //
                                 77, 81, 84, 81, 77, 81, 79, 77,  //
                                 79, 83, 86, 83, 79, 77, 76, 74,  //
                                 76, 74, 72, 74, 76, 79, 72, -1};
  const std::vector<int> bass = {48, 55, 48, 55, 53, 60, 53, 60, 55, 62, 55, 62, 48, 55, 48, 43};
  return eng::synth::mix("MMMusic", {eng::synth::melody("MMMusic.lead", lead, 0.25f, 0.2f, Wave::Sine),
                                     eng::synth::melody("MMMusic.bass", bass, 0.5f, 0.35f, Wave::Triangle)});
}

eng::AudioClipPtr makeGameplayStandIn() {
  std::vector<int> lead, bass;
  const int arps[4][4] = {{67, 71, 74, 71}, {62, 66, 69, 66}, {64, 67, 71, 67}, {60, 64, 67, 64}};
  const int roots[4] = {43, 38, 40, 36};
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i < 16; ++i) lead.push_back(arps[bar][i % 4]);
    const int r = roots[bar];
    for (int n : {r, r, r + 12, r, r, r + 12, r, r + 12}) bass.push_back(n);
  }
  return eng::synth::mix("GPMusic", {eng::synth::melody("GPMusic.lead", lead, 0.125f, 0.15f, Wave::Sine),
                                     eng::synth::melody("GPMusic.bass", bass, 0.25f, 0.4f, Wave::Triangle)});
}

// ---- the real music, rendered on a worker while the splash shows

struct Score {
  const char* file;
  const char* clip;
  float peak;
  std::string text;  // read on the main thread, where the data folder is known
};

struct RenderedMusic {
  std::vector<eng::AudioClipPtr> clips;  // in the order of the scores; null where one failed
  std::vector<std::string> warnings, errors;
  double milliseconds = 0;
};

// Set when the process exits: the pending render's destructor would otherwise wait it out.
std::atomic<bool> quitting{false};

RenderedMusic renderScores(std::vector<Score> scores) {
  RenderedMusic out;
  auto start = std::chrono::steady_clock::now();
  std::vector<std::optional<eng::MidiSong>> songs;
  std::vector<std::string> errors;
  // Every score's instruments in one cut-down soundfont, loaded once for all of them.
  std::vector<eng::MidiInstrument> instruments;
  for (const Score& sc : scores) {
    std::string error;
    songs.push_back(sc.text.empty() ? std::nullopt : parseScore(sc.text, sc.clip, out.warnings, error));
    errors.push_back(error);
    if (songs.back())
      for (const eng::MidiInstrument& i : eng::instrumentsSounded(eng::writeMidiFile(*songs.back())))
        instruments.push_back(i);
  }
  for (size_t n = 0; n < scores.size(); ++n) {
    const Score& sc = scores[n];
    const std::optional<eng::MidiSong>& song = songs[n];
    std::string error = errors[n];
    if (!song) {
      out.errors.push_back("Music: cannot read the score " + std::string(sc.file) + (error.empty() ? "" : ": " + error));
      out.clips.push_back(nullptr);
      continue;
    }
    eng::MidiRenderSettings settings;
    settings.alsoLoad = instruments;
    settings.loop = scoreLoops(sc.text);
    settings.tailSeconds = settings.loop ? 2.0 : kJingleRingSeconds;
    settings.peak = sc.peak;
    settings.cancel = &quitting;
    // The looping themes are long and play on the one music source: they stream. A jingle is a
    // few seconds played as a one-shot, where opening a synthesizer would load the soundfont
    // at the very moment it should sound: it is rendered whole.
    const auto make = settings.loop ? eng::streamMidi : eng::renderMidi;
    out.clips.push_back(make(sc.clip, eng::writeMidiFile(*song), song->lengthSeconds(), settings, error));
    if (!error.empty()) out.errors.push_back("Music: " + error);
  }
  out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
#if defined(__GLIBC__)
  // The synthesizers and their buffers were this thread's alone: give their pages back rather
  // than keep them in a heap of its own that nothing else will use.
  malloc_trim(0);
#endif
  return out;
}

std::future<RenderedMusic>& pendingMusic() {
  static std::future<RenderedMusic> pending;
  return pending;
}


GameSounds makeGameSounds() {
  GameSounds s;
  s.menuMusic = makeMenuStandIn();
  s.gameplayMusic = makeGameplayStandIn();
  s.levelComplete = eng::synth::jingle("GameCmpltSFX", true);
  s.gameOver = eng::synth::jingle("GameOverSFX", false);
  startRenderingMusic();
  if (pendingMusic().valid()) {
    RenderedMusic music = pendingMusic().get();
    eng::Engine* e = eng::Engine::active();
    if (e) {
      for (const std::string& w : music.warnings) e->log().warning("Music: " + w);
      for (const std::string& m : music.errors) e->log().error(m);
      e->log().info("Music rendered in " + std::to_string(int(music.milliseconds)) + " ms");
    }
    eng::AudioClipPtr* slots[] = {&s.menuMusic, &s.gameplayMusic, &s.levelComplete, &s.gameOver};
    for (size_t i = 0; i < music.clips.size() && i < std::size(slots); ++i)
      if (music.clips[i]) *slots[i] = music.clips[i];
  }
  s.buttonClick = sfx::buttonClick();
  s.typing = sfx::typingTick();
  for (sfx::Ground g : {sfx::Ground::Grass, sfx::Ground::Tiles, sfx::Ground::Wood, sfx::Ground::Hard})
    s.footsteps[size_t(g)] = sfx::footsteps(g);
  s.carEngine = sfx::carEngineLoops();
  s.carDoor = sfx::carDoor();
  s.whistle = sfx::whistle();
  return s;
}

}  // namespace

bool soundIsHeard() {
  const eng::AudioSystem* audio = eng::AudioSystem::active();
  return audio && audio->hasDevice();
}

void startRenderingMusic() {
  static bool started = false;
  if (started || !soundIsHeard()) return;
  started = true;
  std::vector<Score> scores = {{"menu-theme", "MMMusic", 0.62f, {}},
                               {"gameplay-theme", "GPMusic", 0.6f, {}},
                               {"level-complete", "GameCmpltSFX", 0.7f, {}},
                               {"game-over", "GameOverSFX", 0.6f, {}}};
  for (Score& sc : scores) {
    std::ifstream in(scorePath(sc.file));
    std::stringstream text;
    text << in.rdbuf();
    sc.text = text.str();
  }
  pendingMusic() = std::async(std::launch::async, renderScores, std::move(scores));
  // Registered after the future exists, so it runs before the future's destructor waits.
  std::atexit([] { quitting = true; });
}

const GameSounds& gameSounds() {
  static const GameSounds sounds = makeGameSounds();
  return sounds;
}

GTSoundManager& buildSoundManager(eng::Engine& engine) {
  const GameSounds& sounds = gameSounds();
  eng::Object& root = engine.createObject("SoundManager");
  root.addComponent<eng::AudioSource>();  // effects; the manager takes it when it first runs
  eng::AudioSource& music = engine.createObject("Music", &root).addComponent<eng::AudioSource>();
  music.loop = true;
  music.bus = eng::AudioBus::Music;

  GTSoundManager& manager = root.addComponent<GTSoundManager>();
  manager._audioSource = &music;
  manager.MMMusic = sounds.menuMusic;
  manager.GPMusic = sounds.gameplayMusic;
  manager.BTNClickSFX = sounds.buttonClick;
  manager.GameOverSFX = sounds.gameOver;
  manager.GameCmpltSFX = sounds.levelComplete;
  return manager;
}
