#include "game/core/GameSounds.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "game/core/GTSoundManager.h"

namespace {

using eng::synth::Wave;

// Both loops are 4 bars of 2 s, so they repeat seamlessly: every note fades in and out.

eng::AudioClipPtr makeMenuMusic() {
  // C - F - G - C in eighths (0.25 s) over a walking bass in quarters.
  const std::vector<int> lead = {72, 76, 79, 76, 84, 79, 76, 79,  //
                                 77, 81, 84, 81, 77, 81, 79, 77,  //
                                 79, 83, 86, 83, 79, 77, 76, 74,  //
                                 76, 74, 72, 74, 76, 79, 72, -1};
  const std::vector<int> bass = {48, 55, 48, 55, 53, 60, 53, 60, 55, 62, 55, 62, 48, 55, 48, 43};
  return eng::synth::mix("MMMusic", {eng::synth::melody("MMMusic.lead", lead, 0.25f, 0.2f, Wave::Square),
                                     eng::synth::melody("MMMusic.bass", bass, 0.5f, 0.35f, Wave::Triangle)});
}

eng::AudioClipPtr makeGameplayMusic() {
  // Am - F - C - G: sixteenth-note arpeggios (0.125 s) over a pumping eighth-note bass.
  std::vector<int> lead, bass;
  const int arps[4][4] = {{69, 72, 76, 72}, {65, 69, 72, 69}, {67, 72, 76, 72}, {67, 71, 74, 71}};
  const int roots[4] = {45, 41, 48, 43};
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i < 16; ++i) lead.push_back(arps[bar][i % 4]);
    const int r = roots[bar];
    for (int n : {r, r, r + 12, r, r, r + 12, r, r + 12}) bass.push_back(n);
  }
  return eng::synth::mix("GPMusic", {eng::synth::melody("GPMusic.lead", lead, 0.125f, 0.15f, Wave::Square),
                                     eng::synth::melody("GPMusic.bass", bass, 0.25f, 0.4f, Wave::Triangle)});
}

GameSounds makeGameSounds() {
  GameSounds s;
  s.menuMusic = makeMenuMusic();
  s.gameplayMusic = makeGameplayMusic();
  s.buttonClick = eng::synth::click("BTNClickSFX", 0.05f, 1800);
  s.gameOver = eng::synth::jingle("GameOverSFX", false);
  s.levelComplete = eng::synth::jingle("GameCmpltSFX", true);
  s.typing = eng::synth::click("TypingSFX", 0.025f, 3200);
  return s;
}

}  // namespace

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

  GTSoundManager& manager = root.addComponent<GTSoundManager>();
  manager._audioSource = &music;
  manager.MMMusic = sounds.menuMusic;
  manager.GPMusic = sounds.gameplayMusic;
  manager.BTNClickSFX = sounds.buttonClick;
  manager.GameOverSFX = sounds.gameOver;
  manager.GameCmpltSFX = sounds.levelComplete;
  return manager;
}
