// Building blocks of the generated sounds: additive oscillators (no aliasing, soft by design),
// filtered noise, envelopes and a mix buffer that can wrap around for seamless loops.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/art/wav.h"

namespace ruvo::art::synth {

enum class Wave { Sine, Triangle, Square, Saw, Bell };

// Attack ramps up linearly, then the level decays exponentially with time constant `decay`
// (seconds; <= 0 holds the level), and the last `release` seconds fade linearly to silence, so a
// sound always ends at zero without a click.
struct Envelope {
  double attack = 0.005;
  double decay = 0.0;
  double release = 0.01;
};

struct Tone {
  double start = 0;     // seconds
  double length = 0.2;  // seconds
  double freq = 440;    // Hz at the start
  double freqEnd = 0;   // Hz at the end (exponential glide); 0 = no glide
  Wave wave = Wave::Sine;
  Envelope env;
  double gain = 0.5;
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
};

struct Noise {
  double start = 0, length = 0.1;
  double lowCut = 200, highCut = 4000;  // Hz, band kept (one-pole filters)
  double highCutEnd = 0;                // sweep of the upper edge; 0 = none
  Envelope env;
  double gain = 0.3;
};

class Mix {
 public:
  // `wrap`: sound that runs past the end continues at the start (for loops).
  Mix(double seconds, bool wrap = false, uint32_t seed = 0x5EED1234u);

  void Add(const Tone& tone);
  void Add(const Noise& noise);
  size_t Size() const { return buffer_.size(); }

  // Scales so the loudest sample is `peak` of full scale, then converts with rounding. Effects get a
  // 3 ms fade at both ends; loops do not (their ends meet).
  Pcm Render(double peak, bool fadeEdges) const;

 private:
  void Put(long index, double value);
  double NextNoise();

  std::vector<double> buffer_;
  bool wrap_;
  uint32_t state_;
};

double Note(int semitonesFromA4);  // equal temperament, A4 = 440 Hz

}  // namespace ruvo::art::synth
