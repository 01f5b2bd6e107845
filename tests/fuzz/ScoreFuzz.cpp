// Music scores as a damaged install or a curious player may leave them: reading one must never
// crash, and a score that reads must hold every number to what the synthesizer can play in
// the time a piece may take.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/MusicScores.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> warnings;
  std::string error;
  std::optional<eng::MidiSong> song =
      parseScore(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", warnings, error);
  if (!song) {
    require(!error.empty());
    return 0;
  }
  require(song->tempoBpm >= 30 && song->tempoBpm <= 300);
  require(std::isfinite(song->lengthBeats) && song->lengthBeats > 0);
  require(song->lengthSeconds() <= kMaxScoreSeconds + 1e-9);
  for (const eng::MidiChannelSetup& c : song->channels)
    require(c.channel <= 15 && c.program <= 127 && c.volume <= 127 && c.pan <= 127 && c.reverb <= 127);
  for (const eng::MidiNote& n : song->notes) {
    require(std::isfinite(n.beat) && n.beat >= 0);
    require(n.beats > 0 && n.beats <= 64);
    require(n.channel <= 15 && n.key <= 127 && n.velocity >= 1 && n.velocity <= 127);
  }
  require(!eng::writeMidiFile(*song).empty());
  return 0;
}
