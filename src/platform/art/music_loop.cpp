// The table's background music: a light 8-bar loop in C major at 100 beats a minute. Pad chords,
// a plucked bass, a tune on a soft triangle with a bell an octave above, and quiet percussion.
#include <vector>

#include "platform/art/notes.h"
#include "platform/art/sound_synth.h"
#include "platform/art/synth_core.h"

namespace ruvo::art {
namespace {

using synth::Envelope;
using synth::Mix;
using synth::Noise;
using synth::Note;
using synth::Tone;
using synth::Wave;

constexpr double kBeat = 0.6;  // seconds at 100 beats a minute
constexpr int kBars = 8;

struct Chord {
  int bass;
  int tones[3];
};
// C, Am, F, G, C, Am, Dm, G as semitones from A4.
constexpr Chord kChords[kBars] = {{-21, {-9, -5, -2}},    {-24, {-12, -9, -5}}, {-28, {-16, -12, -9}},
                                  {-26, {-14, -10, -7}},  {-21, {-9, -5, -2}},  {-24, {-12, -9, -5}},
                                  {-19, {-19, -16, -12}}, {-26, {-14, -10, -7}}};

struct MelodyNote {
  double beat, length;
  int note;
};
using namespace notes;
const std::vector<MelodyNote> kMelody[kBars] = {
    {{0, 1, E5}, {1, 0.5, G5}, {1.5, 0.5, A5}, {2, 1, G5}, {3, 1, E5}},
    {{0, 1, C5}, {1, 0.5, E5}, {1.5, 0.5, D5}, {2, 1.5, C5}, {3.5, 0.5, A4}},
    {{0, 0.5, A4}, {0.5, 0.5, C5}, {1, 1, F5}, {2, 0.5, E5}, {2.5, 0.5, D5}, {3, 1, C5}},
    {{0, 1, D5}, {1, 1, G5}, {2, 1, B4}, {3, 1, D5}},
    {{0, 0.5, E5}, {0.5, 0.5, G5}, {1, 1, C6}, {2, 0.5, B5}, {2.5, 0.5, A5}, {3, 1, G5}},
    {{0, 1, A5}, {1, 0.5, G5}, {1.5, 0.5, E5}, {2, 1, C5}, {3, 1, E5}},
    {{0, 1, F5}, {1, 0.5, E5}, {1.5, 0.5, D5}, {2, 1, A4}, {3, 1, D5}},
    {{0, 1, B4}, {1, 1, D5}, {2, 2, G5}},
};

}  // namespace

Pcm SynthesizeMusicLoop() {
  const double barLength = 4 * kBeat;
  Mix m(kBars * barLength, /*wrap=*/true, 0xC0FFEEu);
  for (int bar = 0; bar < kBars; ++bar) {
    const double t0 = bar * barLength;
    const Chord& chord = kChords[bar];
    for (int tone : chord.tones)  // pad: slow swell, released into the next bar
      m.Add(Tone{t0, barLength + 0.25, Note(tone), 0, Wave::Triangle, Envelope{0.35, 0, 0.45}, 0.06, 4.5,
                 0.05});
    const double bassBeats[] = {0, 1.5, 2, 3.5};
    const int bassNotes[] = {chord.bass, chord.bass, chord.bass + 7, chord.bass + 12};
    for (int i = 0; i < 4; ++i)
      m.Add(Tone{t0 + bassBeats[i] * kBeat, 0.5 * kBeat + 0.1, Note(bassNotes[i]), 0, Wave::Saw,
                 Envelope{0.006, 0.16, 0.05}, 0.16});
    for (const MelodyNote& n : kMelody[bar]) {
      const double len = n.length * kBeat + 0.25;
      m.Add(Tone{t0 + n.beat * kBeat, len, Note(n.note), 0, Wave::Triangle, Envelope{0.008, 0.28, 0.1}, 0.16,
                 5, 0.04});
      m.Add(Tone{t0 + n.beat * kBeat, len, Note(n.note + 12), 0, Wave::Bell, Envelope{0.004, 0.12, 0.1},
                 0.035});
    }
    for (int beat = 0; beat < 4; ++beat) {
      const double tb = t0 + beat * kBeat;
      if (beat % 2 == 0)
        m.Add(Tone{tb, 0.16, 120, 48, Wave::Sine, Envelope{0.003, 0.05, 0.04}, 0.26});
      else
        m.Add(Noise{tb, 0.12, 1200, 5000, 0, Envelope{0.002, 0.03, 0.04}, 0.06});
      m.Add(Noise{tb + kBeat / 2, 0.05, 6000, 14000, 0, Envelope{0.002, 0.012, 0.02}, 0.045});
    }
  }
  return m.Render(0.6, /*fadeEdges=*/false);
}

}  // namespace ruvo::art
