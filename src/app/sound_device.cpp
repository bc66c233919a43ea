/*
 * Synthesizes short mono-style sweeps in memory and registers them under clip names, so they need
 * no sound files. The noise starts from a fixed state, so each run produces the same samples.
 */
#include "app/sound_device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ruvo::app {
namespace {

audio::Pcm Tone(float f0, float f1, float seconds, float gain, bool noise = false) {
  audio::Pcm pcm;
  pcm.sampleRate = 44100;
  const int n = int(seconds * float(pcm.sampleRate));
  pcm.samples.resize(size_t(n));
  uint32_t lfsr = 0x1234567;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / float(n);
    const float f = f0 + (f1 - f0) * t;
    // Adding up the phase keeps the wave continuous while the pitch moves.
    phase += 2 * std::numbers::pi * f / pcm.sampleRate;
    float s = float(std::sin(phase));
    if (noise) {
      // A xorshift step; its state must not start at zero, or it would stay there.
      lfsr ^= lfsr << 13, lfsr ^= lfsr >> 17, lfsr ^= lfsr << 5;
      s = s * 0.3f + (float(lfsr & 0xffff) / 32768.f - 1) * 0.7f;
    }
    // Rises over the first 1/40 of the clip, then falls to near zero, which avoids clicks at both
    // ends.
    const float env = std::min(1.f, t * 40) * (1 - t) * (1 - t);
    pcm.samples[size_t(i)] = int16_t(std::clamp(s * env * gain, -1.f, 1.f) * 32000);
  }
  return pcm;
}

}  // namespace

void RegisterGeneratedEffects(audio::AudioDevice& d) {
  d.RegisterClip("FX/ButtonTap", Tone(900, 700, 0.06f, 0.5f));
  d.RegisterClip("FX/Slide", Tone(300, 900, 0.18f, 0.25f, true));
  d.RegisterClip("FX/WrongTap", Tone(220, 160, 0.15f, 0.5f));
  d.RegisterClip("FX/CoinJingle", Tone(1200, 1800, 0.2f, 0.4f));
  d.RegisterClip("FX/coinSlide", Tone(600, 1200, 0.15f, 0.3f, true));
  d.RegisterClip("FX/CoinTick", Tone(1500, 1500, 0.04f, 0.4f));
}

}  // namespace ruvo::app
