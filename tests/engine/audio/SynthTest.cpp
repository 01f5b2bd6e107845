// Synthesised clips: lengths follow the notes, rests are silent, and every note
// starts and ends at zero so sequences and loops join without clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/Audio.h"

using namespace eng;

namespace {

int peak(const AudioClip& c, size_t from, size_t to) {
  int p = 0;
  for (size_t i = from; i < to && i < c.samples.size(); ++i) p = std::max(p, std::abs(int(c.samples[i])));
  return p;
}

TEST(SynthTest, MelodyLengthRestsAndEdges) {
  const size_t beat = AudioClip::kSampleRate / 4;
  for (synth::Wave wave : {synth::Wave::Sine, synth::Wave::Square, synth::Wave::Triangle}) {
    AudioClipPtr m = synth::melody("M", {60, -1, 72}, 0.25f, 0.5f, wave);
    ASSERT_EQ(m->samples.size(), 3 * beat);
    EXPECT_NEAR(m->lengthSeconds(), 0.75f, 1e-6);
    EXPECT_GT(peak(*m, 0, beat), 8000) << "a note sounds";
    EXPECT_EQ(peak(*m, beat, 2 * beat), 0) << "a rest is silent";
    // Edges of every note: within a few samples of zero.
    for (size_t edge : {size_t(0), beat - 1, 2 * beat, 3 * beat - 1})
      EXPECT_LT(std::abs(int(m->samples[edge])), 200) << "sample " << edge;
  }
}

TEST(SynthTest, EffectsAreShortAndAudibleAndMixClamps) {
  AudioClipPtr c = synth::click("C", 0.05f);
  EXPECT_NEAR(c->lengthSeconds(), 0.05f, 1e-4);
  EXPECT_GT(peak(*c, 0, c->samples.size()), 5000);
  AudioClipPtr up = synth::jingle("Up", true), down = synth::jingle("Down", false);
  EXPECT_GT(up->lengthSeconds(), 0.5f);
  EXPECT_GT(down->lengthSeconds(), 0.5f);
  EXPECT_NE(up->samples, down->samples);

  auto loud = std::make_shared<AudioClip>();
  loud->samples = {30000, -30000, 100};
  auto shorter = std::make_shared<AudioClip>();
  shorter->samples = {30000, -30000};
  AudioClipPtr sum = synth::mix("Sum", {loud, shorter, nullptr});
  EXPECT_EQ(sum->samples, (std::vector<int16_t>{32767, -32768, 100}));
}

}  // namespace
