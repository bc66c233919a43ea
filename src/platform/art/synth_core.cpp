/*
 * Synthesises sounds as doubles in a mix buffer and turns the sum into 16-bit mono PCM. Each Add
 * works sample by sample: it shapes a waveform or filtered noise with Level and sums it through
 * Put, so layers may overlap. Noise calls share one generator state, so their order changes the
 * sound. Render comes last; it works on a copy and sets the final loudness, so gains set the
 * balance between layers rather than the output level.
 */
#include "platform/art/synth_core.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ruvo::art::synth {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

// The stages multiply, so they may overlap in a short sound. With attack 0.005 and no decay, t =
// 0.0025 gives 0.5; with length 0.2 and release 0.01, t = 0.195 gives 0.5 too.
double Level(const Envelope& env, double t, double length) {
  double a = env.attack > 0 ? std::min(1.0, t / env.attack) : 1.0;
  if (env.decay > 0 && t > env.attack) a *= std::exp(-(t - env.attack) / env.decay);
  const double untilEnd = length - t;
  if (env.release > 0 && untilEnd < env.release) a *= std::max(0.0, untilEnd / env.release);
  return a;
}

// Additive waveforms: few harmonics, so they stay soft and free of aliasing at any pitch we use.
double Shape(Wave wave, double phase, double freq) {
  // Harmonics from half the sample rate up would fold back as false tones, so the loops stop
  // there: a 5000 Hz triangle keeps n = 1 and 3 and drops 5 (25000 Hz).
  const double nyquist = kSampleRate / 2.0;
  double v = 0;
  switch (wave) {
    case Wave::Sine:
      return std::sin(phase);
    case Wave::Triangle:
      for (int n = 1; n <= 7 && n * freq < nyquist; n += 2)
        v += ((n / 2) % 2 ? -1.0 : 1.0) * std::sin(n * phase) / (n * n);
      return v * 8 / (std::numbers::pi * std::numbers::pi);
    case Wave::Square:
      for (int n = 1; n <= 9 && n * freq < nyquist; n += 2)
        v += std::sin(n * phase) / n;
      return v * 0.9;
    case Wave::Saw:
      for (int n = 1; n <= 8 && n * freq < nyquist; ++n)
        v += std::sin(n * phase) / n;
      return v * 0.6;
    case Wave::Bell:  // inharmonic partials of a small bell or coin
      v = std::sin(phase) + 0.5 * std::sin(2.76 * phase) + 0.25 * std::sin(5.4 * phase);
      return v / 1.5;
  }
  return 0;
}

}  // namespace

double Note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// The length rounds up to at least one sample, which keeps the modulo in Put valid. A zero seed
// becomes 1 because xorshift never leaves zero.
Mix::Mix(double seconds, bool wrap, uint32_t seed)
    : buffer_(static_cast<size_t>(std::max(1.0, std::ceil(seconds * kSampleRate))), 0.0),
      wrap_(wrap),
      state_(seed ? seed : 1) {}

// Negative indexes are dropped even when wrapping; in a wrapping buffer of 44100 samples, index
// 44150 lands on 50.
void Mix::Put(long index, double value) {
  const long n = static_cast<long>(buffer_.size());
  if (index < 0) return;
  if (index >= n) {
    if (!wrap_) return;
    index %= n;
  }
  buffer_[static_cast<size_t>(index)] += value;
}

double Mix::NextNoise() {  // xorshift32: the same noise on every machine
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 4294967295.0 * 2.0 - 1.0;
}

void Mix::Add(const Tone& tone) {
  const long first = std::lround(tone.start * kSampleRate);
  const long count = std::lround(tone.length * kSampleRate);
  double phase = 0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double f = tone.freq;
    if (tone.freqEnd > 0) f = tone.freq * std::pow(tone.freqEnd / tone.freq, t / tone.length);
    if (tone.vibratoDepth > 0)
      f *= std::pow(2.0, tone.vibratoDepth / 12.0 * std::sin(kTau * tone.vibratoHz * t));
    // Summing steps of the momentary frequency keeps the wave continuous while glide and vibrato
    // change the pitch.
    phase += kTau * f / kSampleRate;
    if (phase > kTau * 1024) phase = std::fmod(phase, kTau);
    Put(first + i, tone.gain * Level(tone.env, t, tone.length) * Shape(tone.wave, phase, f));
  }
}

void Mix::Add(const Noise& noise) {
  const long first = std::lround(noise.start * kSampleRate);
  const long count = std::lround(noise.length * kSampleRate);
  double low = 0, high = 0, prev = 0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double cut = noise.highCut;
    if (noise.highCutEnd > 0)
      cut = noise.highCut * std::pow(noise.highCutEnd / noise.highCut, t / noise.length);
    const double aLow = 1 - std::exp(-kTau * cut / kSampleRate);
    // A lowCut of 0 gives 1 here, which lets the noise through the high-pass unchanged.
    const double aHigh = std::exp(-kTau * noise.lowCut / kSampleRate);
    const double x = NextNoise();
    high = aHigh * (high + x - prev);  // one-pole high-pass
    prev = x;
    low += aLow * (high - low);  // one-pole low-pass
    Put(first + i, noise.gain * 2.5 * Level(noise.env, t, noise.length) * low);
  }
}

Pcm Mix::Render(double peak, bool fadeEdges) const {
  std::vector<double> out = buffer_;
  if (fadeEdges) {
    // 3 ms is 132 samples; the cap at half the length keeps the two ramps from overlapping.
    const size_t fade = std::min(out.size() / 2, static_cast<size_t>(0.003 * kSampleRate));
    for (size_t i = 0; i < fade; ++i) {
      const double g = static_cast<double>(i) / fade;
      out[i] *= g;
      out[out.size() - 1 - i] *= g;
    }
  }
  double loudest = 0;
  for (double v : out)
    loudest = std::max(loudest, std::abs(v));
  // The loudest sample is taken after the fade, so the result still reaches the peak. Silence
  // gives 0 instead of a division by zero.
  const double scale = loudest > 0 ? peak * 32767.0 / loudest : 0;
  Pcm pcm;
  pcm.samples.resize(out.size());
  for (size_t i = 0; i < out.size(); ++i)
    pcm.samples[i] = static_cast<int16_t>(std::clamp(std::lround(out[i] * scale), -32767L, 32767L));
  return pcm;
}

}  // namespace ruvo::art::synth
