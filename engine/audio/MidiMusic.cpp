#include "engine/audio/MidiMusic.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>



namespace eng {

namespace {

constexpr int kBlockFrames = 512;

AudioClipPtr silence(std::string name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = 2;
  clip->samples.assign(size_t(std::max(0.0, seconds) * AudioClip::kSampleRate) * 2, 0);
  return clip;
}

struct SynthDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
  void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

void quietSynthesizerLog() {
  // The synthesizer prints its own warnings to the terminal; ours say what matters.
  static bool done = false;
  if (done) return;
  done = true;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
}

/// A soundfont loaded once for every synthesizer that plays it: its samples are megabytes.
struct LoadedFont {
  std::unique_ptr<fluid_settings_t, SynthDeleter> settings;
  std::unique_ptr<fluid_synth_t, SynthDeleter> owner;  // loaded it, and frees it when the last user is done
  fluid_sfont_t* sfont = nullptr;
};
using FontPtr = std::shared_ptr<const LoadedFont>;

/// Voices a synthesizer can sound at once: each costs memory (10 kB) whether it sounds or not.
/// Our scores reach 35 with their ring-outs; past the limit the quietest voice in its release
/// makes room.
constexpr int kPolyphony = 64;

std::unique_ptr<fluid_settings_t, SynthDeleter> synthSettings(int polyphony = kPolyphony) {
  std::unique_ptr<fluid_settings_t, SynthDeleter> fs(new_fluid_settings());
  fluid_settings_setint(fs.get(), "synth.polyphony", polyphony);
  fluid_settings_setnum(fs.get(), "synth.sample-rate", AudioClip::kSampleRate);
  fluid_settings_setnum(fs.get(), "synth.gain", 0.5);
  fluid_settings_setint(fs.get(), "synth.reverb.active", 1);
  fluid_settings_setint(fs.get(), "synth.chorus.active", 0);
  fluid_settings_setint(fs.get(), "synth.lock-memory", 0);
  // The player follows the samples we render, not the wall clock: rendering runs flat out.
  fluid_settings_setstr(fs.get(), "player.timing-source", "sample");
  return fs;
}

// ---- soundfonts read from memory: a song's cut-down font is never written to disk

/// Fonts waiting to be read by the loader, by the name they are loaded under.
std::mutex& memoryFontsMutex() {
  static auto* m = new std::mutex;  // never destroyed: a worker may load while the process exits
  return *m;
}
std::map<std::string, const std::string*>& memoryFonts() {
  static auto* fonts = new std::map<std::string, const std::string*>;
  return *fonts;
}

struct MemoryFile {
  const std::string* bytes;
  size_t at = 0;
};

void* openMemoryFont(const char* name) {
  std::lock_guard<std::mutex> lock(memoryFontsMutex());
  auto it = memoryFonts().find(name);
  return it == memoryFonts().end() ? nullptr : new MemoryFile{it->second};
}
int readMemoryFont(void* buf, fluid_long_long_t count, void* handle) {
  auto& f = *static_cast<MemoryFile*>(handle);
  if (count < 0 || size_t(count) > f.bytes->size() - f.at) return FLUID_FAILED;
  std::memcpy(buf, f.bytes->data() + f.at, size_t(count));
  f.at += size_t(count);
  return FLUID_OK;
}
int seekMemoryFont(void* handle, fluid_long_long_t offset, int origin) {
  auto& f = *static_cast<MemoryFile*>(handle);
  const fluid_long_long_t from = origin == SEEK_CUR ? fluid_long_long_t(f.at)
                                 : origin == SEEK_END ? fluid_long_long_t(f.bytes->size())
                                                      : 0;
  if (from + offset < 0 || size_t(from + offset) > f.bytes->size()) return FLUID_FAILED;
  f.at = size_t(from + offset);
  return FLUID_OK;
}
fluid_long_long_t tellMemoryFont(void* handle) { return fluid_long_long_t(static_cast<MemoryFile*>(handle)->at); }
int closeMemoryFont(void* handle) {
  delete static_cast<MemoryFile*>(handle);
  return FLUID_OK;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
  std::string bytes(size_t(std::max<std::streamoff>(size, 0)), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return {};
  return bytes;
}

/// The soundfont at `path`, or only its `instruments` when given, loaded when nobody holds
/// it yet; null when it cannot be read.
FontPtr loadFont(const std::string& path, const std::vector<MidiInstrument>& instruments) {
  // Never destroyed: a render on a worker may still ask for a font while the process exits.
  static auto* mutex = new std::mutex;
  static auto* loaded = new std::map<std::string, std::weak_ptr<const LoadedFont>>;
  std::string key = path;
  for (const MidiInstrument& i : instruments) key += "#" + std::to_string(i.bank) + ":" + std::to_string(i.program);
  std::lock_guard<std::mutex> lock(*mutex);
  if (FontPtr font = (*loaded)[key].lock()) return font;
  auto font = std::make_shared<LoadedFont>();
  font->settings = synthSettings(1);  // it only loads the soundfont, it never plays
  font->owner.reset(new_fluid_synth(font->settings.get()));
  if (!font->owner) return nullptr;
  // The instruments a song plays, cut from the font: a fifth of its memory or less, the
  // same samples and zones. A font that cannot be cut loads whole.
  const std::string subset = instruments.empty() ? std::string() : soundFontSubset(readFile(path), instruments);
  int id = FLUID_FAILED;
  if (!subset.empty()) {
    fluid_sfloader_t* loader = new_fluid_defsfloader(font->settings.get());
    if (loader) {
      fluid_sfloader_set_callbacks(loader, openMemoryFont, readMemoryFont, seekMemoryFont, tellMemoryFont,
                                   closeMemoryFont);
      fluid_synth_add_sfloader(font->owner.get(), loader);  // the synthesizer frees it
      {
        std::lock_guard<std::mutex> fonts(memoryFontsMutex());
        memoryFonts()[key] = &subset;
      }
      id = fluid_synth_sfload(font->owner.get(), key.c_str(), 0);
      std::lock_guard<std::mutex> fonts(memoryFontsMutex());
      memoryFonts().erase(key);
    }
  }
  if (id == FLUID_FAILED) id = fluid_synth_sfload(font->owner.get(), path.c_str(), 0);
  if (id == FLUID_FAILED || !(font->sfont = fluid_synth_get_sfont_by_id(font->owner.get(), id))) return nullptr;
  (*loaded)[key] = font;
  return font;
}

/// One synthesizer playing one MIDI file from its start.
class SongSynth {
 public:
  SongSynth() = default;
  SongSynth(const SongSynth&) = delete;
  SongSynth& operator=(const SongSynth&) = delete;
  ~SongSynth() { close(); }

  /// False, with `error` (one log line), when the soundfont or the file cannot be played.
  bool open(const std::string& name, const std::vector<uint8_t>& midiFile, const MidiRenderSettings& settings,
            std::string& error) {
    midi_ = &midiFile;
    cancel_ = settings.cancel;
    if (!std::ifstream(settings.soundFontPath)) {
      error = ("Music: soundfont " + settings.soundFontPath + " is missing (install timgm6mb-soundfont); " + name +
               " plays as silence");
      return false;
    }
    quietSynthesizerLog();
    std::vector<MidiInstrument> instruments;
    if (!settings.wholeSoundFont) {
      std::vector<MidiInstrument> own = instrumentsSounded(midiFile), also = settings.alsoLoad;
      std::sort(also.begin(), also.end());
      std::set_union(own.begin(), own.end(), also.begin(), also.end(), std::back_inserter(instruments));
      instruments.erase(std::unique(instruments.begin(), instruments.end()), instruments.end());
    }
    font_ = loadFont(settings.soundFontPath, instruments);
    if (!font_) {
      error = ("Music: soundfont " + settings.soundFontPath + " cannot be read; " + name + " plays as silence");
      return false;
    }
    settings_ = synthSettings();
    // The player takes anything and fails quietly while playing: check the header ourselves.
    const bool looksLikeMidi = midiFile.size() >= 14 && std::equal(midiFile.begin(), midiFile.begin() + 4, "MThd");
    if (!looksLikeMidi || !start()) {
      error = ("Music: " + name + " is not a MIDI file the synthesizer can play; it plays as silence");
      return false;
    }
    return true;
  }

  const FontPtr& font() const { return font_; }

  /// Back to the song's start as a new synthesizer: a used one keeps state (its reverb's
  /// modulation, the position in its block) that a reset does not clear.
  void restart() {
    close();
    start();
  }

  /// The next `frames` frames of the song, any count.
  void render(float* left, float* right, size_t frames) {
    if (!synth_) {
      std::fill_n(left, frames, 0.0f);
      std::fill_n(right, frames, 0.0f);
      return;
    }
    for (size_t at = 0; at < frames; at += kBlockFrames) {
      if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        std::fill(left + at, left + frames, 0.0f);
        std::fill(right + at, right + frames, 0.0f);
        return;
      }
      int n = int(std::min<size_t>(kBlockFrames, frames - at));
      fluid_synth_write_float(synth_.get(), n, left + at, 0, 1, right + at, 0, 1);
    }
  }

 private:
  bool start() {
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_ || fluid_synth_add_sfont(synth_.get(), font_->sfont) == FLUID_FAILED) {
      synth_.reset();
      return false;
    }
    player_.reset(new_fluid_player(synth_.get()));
    return player_ && fluid_player_add_mem(player_.get(), midi_->data(), midi_->size()) == FLUID_OK &&
           fluid_player_play(player_.get()) == FLUID_OK;
  }

  void close() {
    player_.reset();
    // The soundfont is the loader's: a synthesizer frees the ones it holds.
    if (synth_) fluid_synth_remove_sfont(synth_.get(), font_->sfont);
    synth_.reset();
  }

  const std::vector<uint8_t>* midi_ = nullptr;
  const std::atomic<bool>* cancel_ = nullptr;
  FontPtr font_;
  std::unique_ptr<fluid_settings_t, SynthDeleter> settings_;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
  std::unique_ptr<fluid_player_t, SynthDeleter> player_;
};

int16_t toSample(float v, float gain) { return int16_t(std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767)); }

/// The frames of a clip of `lengthSeconds`: a loop is exactly the song, anything else rings out after it.
size_t clipFrames(double lengthSeconds, const MidiRenderSettings& settings) {
  return size_t((lengthSeconds + (settings.loop ? 0 : settings.tailSeconds)) * AudioClip::kSampleRate);
}

size_t foldFrames(const MidiRenderSettings& settings) {
  return settings.loop ? size_t(settings.tailSeconds * AudioClip::kSampleRate) : 0;
}

/// A short fade at the very end of a clip that is no loop, so its tail never stops with a click.
size_t fadeFrames(size_t frames, const MidiRenderSettings& settings) {
  return settings.loop ? 0 : std::min<size_t>(frames, AudioClip::kSampleRate / 10);
}

float fadeAt(size_t i, size_t frames, size_t fade) {
  return i + fade < frames ? 1.0f : float(frames - 1 - i) / float(fade);
}

// ---- streaming

/// What every voice of a streamed song shares.
struct StreamedSong {
  std::string name;
  std::vector<uint8_t> midi;
  MidiRenderSettings settings;
  size_t frames = 0, fade = 0;
  float gain = 0;
  /// A loop's ring-out past its end, which sounds over its start (the first `fold` frames).
  std::vector<float> foldLeft, foldRight;
  /// Kept loaded, so starting a voice does not read the soundfont again.
  FontPtr font;
};

class MidiReader final : public ClipReader {
 public:
  explicit MidiReader(std::shared_ptr<const StreamedSong> song) : song_(std::move(song)) {
    std::string ignored;  // the song was checked when it was made: only a playable one keeps its file
    ok_ = !song_->midi.empty() && synth_.open(song_->name, song_->midi, song_->settings, ignored);
  }

  void read(int16_t* out, size_t frames, bool loop) override {
    const StreamedSong& s = *song_;
    while (frames > 0) {
      if (at_ == s.frames) {
        if (!loop || s.frames == 0) break;
        synth_.restart();
        at_ = 0;
      }
      const size_t n = std::min({frames, size_t(kBlockFrames), s.frames - at_});
      if (ok_) {
        synth_.render(left_, right_, n);
      } else {
        std::fill_n(left_, n, 0.0f);
        std::fill_n(right_, n, 0.0f);
      }
      for (size_t i = 0; i < n; ++i) {
        const size_t at = at_ + i;
        float l = left_[i], r = right_[i];
        if (at < s.foldLeft.size()) l += s.foldLeft[at], r += s.foldRight[at];
        if (s.fade) {
          const float k = fadeAt(at, s.frames, s.fade);
          l *= k, r *= k;
        }
        out[2 * i] = toSample(l, s.gain);
        out[2 * i + 1] = toSample(r, s.gain);
      }
      out += 2 * n;
      frames -= n;
      at_ += n;
    }
    std::fill_n(out, 2 * frames, int16_t(0));
  }

 private:
  std::shared_ptr<const StreamedSong> song_;
  SongSynth synth_;
  bool ok_ = false;
  size_t at_ = 0;
  float left_[kBlockFrames], right_[kBlockFrames];
};

}  // namespace

AudioClipPtr renderMidi(std::string name, const std::vector<uint8_t>& midiFile, double lengthSeconds,
                        const MidiRenderSettings& settings, std::string& error) {
  error.clear();
  const double total = lengthSeconds + (settings.loop ? 0 : settings.tailSeconds);
  SongSynth synth;
  if (!synth.open(name, midiFile, settings, error)) return silence(std::move(name), total);

  const size_t frames = clipFrames(lengthSeconds, settings);
  const size_t renderFrames = frames + foldFrames(settings);
  std::vector<float> left(renderFrames), right(renderFrames);
  synth.render(left.data(), right.data(), renderFrames);
  if (settings.loop) {
    // What rings past the seam belongs at the start of the next time round.
    for (size_t i = frames; i < renderFrames; ++i) {
      left[i - frames] += left[i];
      right[i - frames] += right[i];
    }
  } else {
    const size_t fade = fadeFrames(frames, settings);
    for (size_t i = frames - fade; i < frames; ++i) {
      const float k = fadeAt(i, frames, fade);
      left[i] *= k;
      right[i] *= k;
    }
  }
  float loudest = 0;
  for (size_t i = 0; i < frames; ++i) loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
  const float gain = loudest > 1e-6f ? settings.peak / loudest : 0.0f;

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = 2;
  clip->samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    clip->samples[2 * i] = toSample(left[i], gain);
    clip->samples[2 * i + 1] = toSample(right[i], gain);
  }
  return clip;
}

AudioClipPtr streamMidi(std::string name, const std::vector<uint8_t>& midiFile, double lengthSeconds,
                        const MidiRenderSettings& settings, std::string& error) {
  error.clear();
  auto song = std::make_shared<StreamedSong>();
  song->name = name;
  song->settings = settings;
  song->settings.cancel = nullptr;
  song->frames = clipFrames(lengthSeconds, settings);
  song->fade = fadeFrames(song->frames, settings);

  // One pass through the song finds its loudest moment (the gain) and keeps a loop's ring-out.
  SongSynth synth;
  if (synth.open(name, midiFile, settings, error)) {
    song->midi = midiFile;
    song->font = synth.font();
    const size_t frames = song->frames, fold = std::min(foldFrames(settings), frames);
    std::vector<float> headLeft(fold), headRight(fold);
    song->foldLeft.resize(fold);
    song->foldRight.resize(fold);
    float loudest = 0;
    float left[kBlockFrames], right[kBlockFrames];
    const size_t renderFrames = frames + foldFrames(settings);
    for (size_t at = 0; at < renderFrames; at += kBlockFrames) {
      const size_t n = std::min<size_t>(kBlockFrames, renderFrames - at);
      synth.render(left, right, n);
      for (size_t k = 0; k < n; ++k) {
        const size_t i = at + k;
        float l = left[k], r = right[k];
        if (i < fold) {
          headLeft[i] = l, headRight[i] = r;  // measured once the ring-out over it is known
          continue;
        }
        if (i >= frames) {
          if (i - frames >= fold) continue;
          song->foldLeft[i - frames] = l, song->foldRight[i - frames] = r;
          l += headLeft[i - frames], r += headRight[i - frames];
        } else if (song->fade) {
          const float f = fadeAt(i, frames, song->fade);
          l *= f, r *= f;
        }
        loudest = std::max({loudest, std::abs(l), std::abs(r)});
      }
    }
      song->gain = loudest > 1e-6f ? settings.peak / loudest : 0.0f;
  }
  // Without a playable song the reader opens no synthesizer and plays silence of the length.

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = 2;
  clip->streamFrames = song->frames;
  clip->openStream = [song = std::shared_ptr<const StreamedSong>(song)]() -> std::unique_ptr<ClipReader> {
    return std::make_unique<MidiReader>(song);
  };
  return clip;
}

}  // namespace eng
