// Animation clips with named sequences, as data (assets/anim/*.json, format in docs/art.md). A clip
// is a box with layers of catalogue sprites; each layer animates position, scale, rotation and
// opacity through keyframes with easing. This file only reads and samples clips; the canvas clip
// player draws the sampled layers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::art {

enum class Ease {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  SineIn,
  SineOut,
  SineInOut,
  BackIn,
  BackOut,
  ElasticOut,
  BounceOut,
  Hold
};
// "linear", "quadIn", ..., "hold" (keeps the key's value until the next key); nothing for other text.
std::optional<Ease> EaseFromName(std::string_view name);
// Eased progress for t in [0, 1] (may overshoot for back and elastic curves).
float ApplyEase(Ease ease, float t);

struct Key {
  float time = 0;  // seconds from the start of the sequence
  float value = 0;
  Ease ease = Ease::Linear;  // curve from this key to the next
};

// A value over time: before the first key the first value, after the last key the last value.
struct Track {
  std::vector<Key> keys;
  float Sample(float time, float fallback) const;
};

struct Layer {
  std::string sprite;           // catalogue name
  float width = 0, height = 0;  // drawn size in clip units at scale 1
  float start = 0;              // seconds before the layer appears
  float end = -1;               // seconds after which it is gone; < 0: stays to the end
  uint32_t tint = 0xFFFFFFFF;   // RGBA multiplier
  Track x, y, scale, scaleX, scaleY, rotation, opacity;
};

struct Sequence {
  float duration = 0;  // seconds
  bool loop = false;
  std::vector<Layer> layers;
};

// One layer at one moment, in clip units with the origin at the clip's centre, +y down, degrees
// clockwise. Layers are in drawing order.
struct LayerState {
  const std::string* sprite = nullptr;
  float x = 0, y = 0;
  float width = 0, height = 0;  // already scaled
  float rotation = 0;
  float opacity = 1;
  uint32_t tint = 0xFFFFFFFF;
};

class Clip {
 public:
  float width = 0, height = 0;  // the clip's box; the player maps it onto its rectangle
  std::map<std::string, Sequence, std::less<>> sequences;

  // The named sequence; nothing for the empty name (which plays nothing) or an unknown one.
  const Sequence* Find(std::string_view name) const;
  std::vector<std::string> SequenceNames() const;
  std::set<std::string> SpriteNames() const;
};

// Parses a clip; returns nothing with a reason for malformed JSON, missing fields, wrong types,
// keys out of order or outside the sequence, or sizes past sane limits. Never throws.
std::optional<Clip> ParseClip(std::string_view json, std::string* error = nullptr);
std::optional<Clip> LoadClipFile(const std::filesystem::path& path, std::string* error = nullptr);

// The visible layers of a sequence `time` seconds after it started. A looping sequence wraps; one
// that does not holds its last frame (time >= duration is the "end frame", time 0 the first).
void SampleSequence(const Sequence& sequence, float time, std::vector<LayerState>& out);
bool SequenceFinished(const Sequence& sequence, float time);

}  // namespace ruvo::art
