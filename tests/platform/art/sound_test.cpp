/*
 * Checks the game's sounds at three levels: the list of effect names, the WAV files in the asset
 * directory, and the WAV reader and writer themselves. Files are read into Pcm samples and
 * measured for loudness, offset and clicks, and each effect is also synthesised again and compared
 * with its file. Changing the synthesiser therefore means regenerating the files too. The last
 * test needs no assets and works on bytes in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/art/sound_synth.h"
#include "platform/art/wav.h"

namespace ruvo::art {
namespace {

const std::string kSoundDir = std::string(RUVO_ASSET_DIR) + "/sound/";

// Peak, first and last are absolute sample values on the 16-bit scale, while dc is the mean as a
// signed fraction of full scale. The limits in the tests use the same units.
struct Stats {
  int peak = 0;
  double dc = 0;
  int first = 0, last = 0;
};

Stats Measure(const Pcm& pcm) {
  Stats s;
  double sum = 0;
  for (int16_t v : pcm.samples) {
    // Worked out as int because -32768 has no positive counterpart in 16 bits.
    s.peak = std::max(s.peak, std::abs(static_cast<int>(v)));
    sum += v;
  }
  // A mean of 328 gives about 0.01. A recording without samples gets zeros, avoiding a division by
  // zero here and a read of front and back below.
  s.dc = pcm.samples.empty() ? 0 : sum / pcm.samples.size() / 32768.0;
  if (!pcm.samples.empty()) {
    s.first = std::abs(static_cast<int>(pcm.samples.front()));
    s.last = std::abs(static_cast<int>(pcm.samples.back()));
  }
  return s;
}

// The names the game loads ("FX/{0}" with each AudioClips member), in enumeration order.
TEST(Sound, EffectNamesAreTheGamesClips) {
  const std::vector<std::string_view> expected = {
      "ButtonTap",   "CardDeal", "CardDraw",  "CoinJingle", "coinSlide",   "CoinTick",
      "ColorChange", "Hit",      "LevelLose", "LevelWin",   "MessagePing", "PickColor",
      "Reverse",     "Slide",    "Spread",    "TwoPlus",    "WrongTap"};
  // Order counts in this comparison as well as spelling, so inserting or moving a name fails it.
  EXPECT_EQ(std::vector<std::string_view>(EffectNames().begin(), EffectNames().end()), expected);
  EXPECT_FALSE(SynthesizeEffect("Boom"));
  EXPECT_FALSE(SynthesizeEffect("buttontap")) << "resource names are case-sensitive";
}

TEST(Sound, EveryEffectFileIsShortAudibleAndClean) {
  for (auto name : EffectNames()) {
    std::string error;
    auto pcm = ReadWav(kSoundDir + "FX/" + std::string(name) + ".wav", &error);
    ASSERT_TRUE(pcm) << name << ": " << error;
    EXPECT_EQ(pcm->sampleRate, 44100) << name;
    EXPECT_EQ(pcm->channels, 1) << name;
    EXPECT_GE(pcm->Seconds(), 0.05) << name;
    EXPECT_LE(pcm->Seconds(), 2.5) << name << " is too long for an effect";
    const Stats s = Measure(*pcm);
    // Out of 32768, the peak has to lie between about 18% and 98% of full scale. A first or last
    // sample below 330 is within about 1% of silence, so starting or stopping playback makes no
    // audible jump.
    EXPECT_LT(s.peak, 32000) << name << " clips or nearly clips";
    EXPECT_GT(s.peak, 6000) << name << " is too quiet to hear";
    EXPECT_LT(std::abs(s.dc), 0.01) << name << " has a DC offset";
    EXPECT_LT(s.first, 330) << name << " starts with a click";
    EXPECT_LT(s.last, 330) << name << " ends with a click";
  }
}

TEST(Sound, MusicLoopIsLongEnoughAndJoinsSeamlessly) {
  std::string error;
  auto pcm = ReadWav(kSoundDir + std::string(kMusicResource) + ".wav", &error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_GE(pcm->Seconds(), 15.0);
  EXPECT_LE(pcm->Seconds(), 31.0);
  const Stats s = Measure(*pcm);
  EXPECT_LT(s.peak, 32000);
  EXPECT_GT(s.peak, 6000);
  // Across the join the step must look like any other step of the music, not like a click.
  int largestStep = 0;
  // Finds the biggest jump between neighbouring samples, starting at 1 because each sample is
  // compared with the one before it. If that jump were 2000, the step from the last sample back to
  // the first could be at most 500. The subtraction is done in int, so even opposite extremes
  // don't overflow.
  for (size_t i = 1; i < pcm->samples.size(); ++i)
    largestStep = std::max(largestStep, std::abs(pcm->samples[i] - pcm->samples[i - 1]));
  const int join = std::abs(pcm->samples.front() - pcm->samples.back());
  EXPECT_LE(join, largestStep / 4) << "the loop's end does not run into its start";
}

// The committed files are what the synthesiser makes today (so nobody edits one and not the other).
TEST(Sound, CommittedFilesMatchTheSynthesiser) {
  for (auto name : EffectNames()) {
    auto file = ReadWav(kSoundDir + "FX/" + std::string(name) + ".wav");
    auto made = SynthesizeEffect(name);
    ASSERT_TRUE(file && made) << name;
    // This has to stop the test when it fails, because the loop below indexes both recordings by
    // one length.
    ASSERT_EQ(file->samples.size(), made->samples.size()) << name << ": rerun `ruvo-art sounds`";
    int worst = 0;
    for (size_t i = 0; i < made->samples.size(); ++i)
      worst = std::max(worst, std::abs(file->samples[i] - made->samples[i]));
    // A difference of two steps out of 32768 is tolerated, enough for rounding but not for a
    // changed sound.
    EXPECT_LE(worst, 2) << name << ": rerun `ruvo-art sounds`";
  }
}

TEST(Wav, RoundTripsAndRefusesWhatItCannotRead) {
  Pcm pcm;
  pcm.samples = {0, 1000, -1000, 32767, -32767, 7};
  auto bytes = EncodeWav(pcm);
  // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the start
  // of the data chunk. Six samples of two bytes follow.
  ASSERT_EQ(bytes.size(), 44u + 12u);
  auto back = DecodeWav(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, pcm.samples);
  EXPECT_EQ(back->sampleRate, 44100);

  // A chunk before "fmt " and an odd-sized chunk are skipped with their padding.
  std::vector<uint8_t> chunked(bytes.begin(), bytes.begin() + 12);
  // The declared size is 3 but four bytes follow, since RIFF pads chunks to an even length. A
  // reader that skipped only 3 would look for "fmt " one byte too early.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  chunked.insert(chunked.end(), std::begin(list), std::end(list));
  // The size field in the first 12 bytes is copied unchanged although 12 bytes were added, so the
  // decoder has to accept a file longer than that field accounts for.
  chunked.insert(chunked.end(), bytes.begin() + 12, bytes.end());
  auto skipped = DecodeWav(chunked);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->samples, pcm.samples);

  // Each edit is made to a new copy of the valid file, so edits don't add up and every refusal
  // comes from one change. The offsets used below rely on the plain 44-byte header.
  auto broken = [&](auto edit) {
    auto copy = bytes;
    edit(copy);
    std::string error;
    EXPECT_FALSE(DecodeWav(copy, &error));
    EXPECT_FALSE(error.empty());
  };
  broken([](std::vector<uint8_t>& b) { b[0] = 'X'; });                  // not RIFF
  broken([](std::vector<uint8_t>& b) { b.resize(30); });                // cut inside the format
  // The low two bytes of the data size become 65535 while only 12 bytes follow.
  broken([](std::vector<uint8_t>& b) { b[40] = 0xFF, b[41] = 0xFF; });  // data size past the end
  broken([](std::vector<uint8_t>& b) { b[34] = 8; });                   // 8-bit samples
  broken([](std::vector<uint8_t>& b) { b[20] = 3; });                   // float samples
  broken([](std::vector<uint8_t>& b) { b[22] = 0; });                   // no channels
  // 36 bytes end exactly after the format chunk, so what is there is complete and only the samples
  // are absent.
  broken([](std::vector<uint8_t>& b) { b.resize(36); });                // no data chunk
  EXPECT_FALSE(DecodeWav(std::span<const uint8_t>()));
  EXPECT_FALSE(ReadWav("/nonexistent/x.wav"));
}

}  // namespace
}  // namespace ruvo::art
