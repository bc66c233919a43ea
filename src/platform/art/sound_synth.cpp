/*
 * Builds short game effects from tones and noise bursts, and writes them with the music loop as
 * WAV files. Each maker fills its own Mix and renders it with edge fading on, unlike the loop.
 * SynthesizeEffect picks a maker by name, and WriteAllSounds walks EffectNames to produce one file
 * per effect. The name list and the maker table must hold the same strings, because the writer
 * dereferences each result unchecked.
 */
#include "platform/art/sound_synth.h"

#include <cstdio>
#include <functional>
#include <map>

#include "platform/art/notes.h"
#include "platform/art/synth_core.h"

namespace ruvo::art {
namespace {

using synth::Envelope;
using synth::Mix;
using synth::Noise;
using synth::Note;
using synth::Tone;
using synth::Wave;

using namespace notes;

Tone Pluck(double start, int note, double length, double gain, Wave wave = Wave::Triangle) {
  return Tone{start, length, Note(note), 0, wave, Envelope{0.004, length / 3.5, 0.02}, gain};
}

Pcm ButtonTap() {  // a soft wooden pop
  Mix m(0.09);
  m.Add(Tone{0, 0.08, 900, 560, Wave::Sine, {0.002, 0.018, 0.01}, 0.8});
  m.Add(Noise{0, 0.02, 1500, 6000, 0, {0.001, 0.005, 0.005}, 0.25});
  return m.Render(0.6, true);
}

Pcm CardDeal() {  // a card flicked off the deck
  Mix m(0.12);
  m.Add(Noise{0, 0.1, 1200, 7000, 2500, {0.002, 0.025, 0.02}, 0.7});
  m.Add(Tone{0.004, 0.05, 320, 180, Wave::Sine, {0.002, 0.015, 0.01}, 0.3});
  return m.Render(0.55, true);
}

Pcm CardDraw() {  // a card landing on the pile
  Mix m(0.16);
  m.Add(Noise{0, 0.12, 300, 3500, 1200, {0.001, 0.03, 0.03}, 0.8});
  m.Add(Tone{0, 0.1, 190, 90, Wave::Sine, {0.002, 0.03, 0.02}, 0.6});
  return m.Render(0.6, true);
}

Pcm CoinJingle() {
  Mix m(0.75);
  // The note constants stop at G6 (22), so the top note is written as C6 + 12 = 27.
  const int notes[] = {E6, G6, C6 + 12, G6};
  // Each bell starts 0.07 s later and is 0.07 s shorter, so all four end together at 0.6 s: the
  // last starts at 0.21 and lasts 0.39.
  for (int i = 0; i < 4; ++i)
    m.Add(Tone{i * 0.07, 0.6 - i * 0.07, Note(notes[i]), 0, Wave::Bell, {0.002, 0.14, 0.05}, 0.4});
  m.Add(Noise{0, 0.3, 5000, 12000, 0, {0.002, 0.06, 0.05}, 0.08});
  return m.Render(0.55, true);
}

Pcm CoinSlide() {
  Mix m(0.42);
  m.Add(Noise{0, 0.4, 1200, 2000, 6000, {0.03, 0.0, 0.12}, 0.3});
  // Climbs in steps of two semitones, 15, 17, 19 and 21, with a new note every 0.08 s.
  for (int i = 0; i < 4; ++i)
    m.Add(Tone{0.05 + i * 0.08, 0.2, Note(C6 + 2 * i), 0, Wave::Bell, {0.002, 0.05, 0.03}, 0.22});
  return m.Render(0.5, true);
}

Pcm CoinTick() {
  Mix m(0.16);
  m.Add(Tone{0, 0.15, Note(G6), 0, Wave::Bell, {0.001, 0.04, 0.03}, 0.6});
  return m.Render(0.5, true);
}

Pcm ColorChange() {  // a sparkle rising through four notes
  Mix m(0.75);
  const int notes[] = {E5, G5, B5, D6};
  // Each step pairs a pluck with a quieter sine an octave up. The last starts at 0.225 s and the
  // first ends at 0.45 s, so all four steps sound together in between.
  for (int i = 0; i < 4; ++i) {
    m.Add(Pluck(i * 0.075, notes[i], 0.45, 0.35));
    m.Add(Tone{i * 0.075, 0.45, Note(notes[i] + 12), 0, Wave::Sine, {0.004, 0.1, 0.03}, 0.12});
  }
  m.Add(Noise{0.05, 0.6, 6000, 14000, 0, {0.05, 0.15, 0.2}, 0.06});
  return m.Render(0.55, true);
}

Pcm Hit() {  // a soft thud
  Mix m(0.25);
  m.Add(Tone{0, 0.22, 150, 55, Wave::Sine, {0.002, 0.06, 0.04}, 0.9});
  m.Add(Noise{0, 0.05, 100, 1500, 0, {0.001, 0.015, 0.02}, 0.4});
  return m.Render(0.6, true);
}

Pcm LevelLose() {  // three gentle falling notes
  Mix m(1.4);
  const int notes[] = {G4, E4, C4};
  for (int i = 0; i < 3; ++i) {
    // The notes start 0.26 s apart, so the 0.35 s ones overlap the next by 0.09 s; the last is
    // held longer as the close.
    const double len = i == 2 ? 0.9 : 0.35;
    m.Add(Tone{
        i * 0.26, len, Note(notes[i]), 0, Wave::Triangle, {0.01, len / 2, 0.08}, 0.45, 5, i == 2 ? 0.15 : 0});
    m.Add(Tone{i * 0.26, len, Note(notes[i] - 12), 0, Wave::Sine, {0.01, len / 2, 0.08}, 0.2});
  }
  return m.Render(0.5, true);
}

Pcm LevelWin() {  // an arpeggio up, then the chord
  Mix m(1.6);
  const int notes[] = {C5, E5, G5, C6};
  // The last pluck runs from 0.3 to 0.65 s and so is still sounding when the chord enters at 0.42
  // s. The chord, its low C4 and the noise share that start; move them together.
  for (int i = 0; i < 4; ++i)
    m.Add(Pluck(i * 0.1, notes[i], 0.35, 0.35, Wave::Square));
  for (int n : {C5, E5, G5, C6})
    m.Add(Tone{0.42, 1.1, Note(n), 0, Wave::Triangle, {0.01, 0.45, 0.2}, 0.22, 5.5, 0.08});
  m.Add(Tone{0.42, 1.1, Note(C4), 0, Wave::Sine, {0.01, 0.5, 0.2}, 0.3});
  m.Add(Noise{0.42, 0.8, 7000, 15000, 0, {0.02, 0.2, 0.2}, 0.05});
  return m.Render(0.6, true);
}

Pcm MessagePing() {
  Mix m(0.45);
  // E6 - 12 is 7, which is E5, so the ping rises five semitones to A5 (12).
  m.Add(Tone{0, 0.2, Note(E6 - 12), 0, Wave::Bell, {0.002, 0.07, 0.03}, 0.45});
  m.Add(Tone{0.1, 0.33, Note(A5), 0, Wave::Bell, {0.002, 0.1, 0.05}, 0.45});
  return m.Render(0.5, true);
}

Pcm PickColor() {  // played for a Skip: a quick swoop down and a stop
  Mix m(0.34);
  m.Add(Tone{0, 0.22, 950, 330, Wave::Triangle, {0.005, 0.0, 0.05}, 0.5});
  m.Add(Noise{0, 0.18, 800, 5000, 1500, {0.01, 0.05, 0.05}, 0.2});
  // Enters at 0.2 s, just before the swoop ends at 0.22 s, so no gap opens between the two.
  m.Add(Tone{0.2, 0.12, 220, 180, Wave::Sine, {0.002, 0.03, 0.03}, 0.5});
  return m.Render(0.55, true);
}

Pcm Reverse() {  // up and back down again
  Mix m(0.5);
  m.Add(Tone{0, 0.22, 380, 860, Wave::Triangle, {0.01, 0.0, 0.02}, 0.45});
  // Picks up at 860, where the first tone was heading, and overlaps it by 0.02 s so the turn has
  // no break.
  m.Add(Tone{0.2, 0.26, 860, 380, Wave::Triangle, {0.005, 0.0, 0.08}, 0.45});
  m.Add(Noise{0, 0.46, 1000, 2000, 6000, {0.05, 0.0, 0.2}, 0.12});
  return m.Render(0.45, true);
}

Pcm Slide() {  // a soft whoosh
  Mix m(0.32);
  m.Add(Noise{0, 0.3, 400, 600, 3500, {0.08, 0.0, 0.15}, 0.6});
  return m.Render(0.45, true);
}

Pcm Spread() {  // the shout: a bright ta-da
  Mix m(0.7);
  m.Add(Pluck(0, G5, 0.2, 0.35, Wave::Square));
  // Starts at 0.11 s while the first pluck still sounds until 0.2 s. The sine on E6 enters with
  // it, four semitones above.
  m.Add(Pluck(0.11, C6, 0.55, 0.4, Wave::Square));
  m.Add(Tone{0.11, 0.55, Note(E6), 0, Wave::Sine, {0.005, 0.2, 0.1}, 0.15});
  m.Add(Noise{0.1, 0.45, 7000, 15000, 0, {0.01, 0.12, 0.1}, 0.07});
  return m.Render(0.55, true);
}

Pcm TwoPlus() {  // two quick blips up: two cards coming
  Mix m(0.36);
  // Written an octave down from the named notes: A5 - 12 is A4 (0) and E6 - 12 is E5 (7), a jump
  // of seven semitones. The 0.01 s between them keeps the blips separate.
  m.Add(Tone{0, 0.12, Note(A5 - 12), 0, Wave::Square, {0.003, 0.05, 0.02}, 0.4});
  m.Add(Tone{0.13, 0.2, Note(E6 - 12), 0, Wave::Square, {0.003, 0.07, 0.04}, 0.4});
  return m.Render(0.5, true);
}

Pcm WrongTap() {  // a low, soft "uh-uh"
  Mix m(0.34);
  m.Add(Tone{0, 0.13, Note(E4), 0, Wave::Square, {0.005, 0.08, 0.03}, 0.35});
  // Four semitones below the first note, after a 0.02 s pause that splits the sound in two.
  m.Add(Tone{0.15, 0.18, Note(C4), 0, Wave::Square, {0.005, 0.1, 0.05}, 0.35});
  return m.Render(0.4, true);
}

using Maker = Pcm (*)();
// Built on the first call. The keys are views of string literals, so they stay valid, and lookup
// is case-sensitive: "coinSlide" starts with a small c.
const std::map<std::string_view, Maker>& Makers() {
  static const std::map<std::string_view, Maker> makers = {
      {"ButtonTap", ButtonTap},     {"CardDeal", CardDeal},
      {"CardDraw", CardDraw},       {"CoinJingle", CoinJingle},
      {"coinSlide", CoinSlide},     {"CoinTick", CoinTick},
      {"ColorChange", ColorChange}, {"Hit", Hit},
      {"LevelLose", LevelLose},     {"LevelWin", LevelWin},
      {"MessagePing", MessagePing}, {"PickColor", PickColor},
      {"Reverse", Reverse},         {"Slide", Slide},
      {"Spread", Spread},           {"TwoPlus", TwoPlus},
      {"WrongTap", WrongTap},
  };
  return makers;
}

}  // namespace

// Kept as its own list because the map iterates in byte order, which would put "coinSlide" last. A
// new effect needs an entry in both.
const std::array<std::string_view, 17>& EffectNames() {
  static const std::array<std::string_view, 17> names = {
      "ButtonTap",   "CardDeal", "CardDraw",  "CoinJingle", "coinSlide",   "CoinTick",
      "ColorChange", "Hit",      "LevelLose", "LevelWin",   "MessagePing", "PickColor",
      "Reverse",     "Slide",    "Spread",    "TwoPlus",    "WrongTap"};
  return names;
}

// Runs the maker on each call and keeps no result, so callers that need a sound twice should hold
// on to it.
std::optional<Pcm> SynthesizeEffect(std::string_view name) {
  auto it = Makers().find(name);
  if (it == Makers().end()) return std::nullopt;
  return it->second();
}

int WriteAllSounds(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error code is not examined; a folder that could not be made shows up as a failed write
  // below.
  std::filesystem::create_directories(dir / "FX", ec);
  std::filesystem::create_directories(dir / "Music", ec);
  size_t total = 0;
  auto write = [&](const std::filesystem::path& path, const Pcm& pcm) {
    std::string error;
    if (!WriteWav(path, pcm, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    // Two bytes per 16-bit sample plus a 44-byte WAV header: 7056 samples count as 14156 bytes.
    total += pcm.samples.size() * 2 + 44;
    std::printf("%-40s %6.2f s\n", path.string().c_str(), pcm.Seconds());
    return true;
  };
  // Stops at the first failure; files written before it stay on disk.
  for (auto name : EffectNames()) {
    if (!write(dir / "FX" / (std::string(name) + ".wav"), *SynthesizeEffect(name))) return 1;
  }
  // The resource name already contains "Music/", so the file lands in the second folder created
  // above.
  if (!write(dir / (std::string(kMusicResource) + ".wav"), SynthesizeMusicLoop())) return 1;
  std::printf("%.2f MB in %s\n", total / 1048576.0, dir.string().c_str());
  return 0;
}

}  // namespace ruvo::art
