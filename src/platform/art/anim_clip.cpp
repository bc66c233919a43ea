/*
 * Turns clip JSON into Clip data and samples a sequence at a given time. ParseClip hands the
 * document to a Reader, which descends through sequences, layers, tracks and keys; the first
 * failure is kept with its path and ends the parse, so no partial clip gets out. These checks
 * establish what sampling relies on: positive durations and key times in order. SampleSequence
 * keeps nothing between calls: it wraps or holds the time, skips layers that are not visible and
 * evaluates the tracks through Track::Sample and ApplyEase.
 */
#include "platform/art/anim_clip.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ruvo::art {
namespace {

using nlohmann::json;

constexpr size_t kMaxClipBytes = 1u << 20;
// Sequences are counted per clip, layers per sequence and keys per track.
constexpr size_t kMaxSequences = 64;
constexpr size_t kMaxLayers = 256;
constexpr size_t kMaxKeys = 1024;
constexpr float kMaxDuration = 60;
// Bounds sizes from 0 upwards and positions in both directions, in clip units.
constexpr float kMaxExtent = 8192;

struct Named {
  const char* name;
  Ease ease;
};
// The spellings accepted in clip files, matched with case. A new ease needs a row here and a case
// in ApplyEase.
constexpr Named kEases[] = {
    {"linear", Ease::Linear},         {"quadIn", Ease::QuadIn},       {"quadOut", Ease::QuadOut},
    {"quadInOut", Ease::QuadInOut},   {"cubicIn", Ease::CubicIn},     {"cubicOut", Ease::CubicOut},
    {"cubicInOut", Ease::CubicInOut}, {"sineIn", Ease::SineIn},       {"sineOut", Ease::SineOut},
    {"sineInOut", Ease::SineInOut},   {"backIn", Ease::BackIn},       {"backOut", Ease::BackOut},
    {"elasticOut", Ease::ElasticOut}, {"bounceOut", Ease::BounceOut}, {"hold", Ease::Hold},
};

// Reads into `out` or says what is wrong, with the path of the offending value.
class Reader {
 public:
  std::string error;

  // Keeps only the first message and returns false, so a check can fail and leave in one
  // statement. A message reads like "sequences.idle.layers[2].x[1]: key times go backwards".
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  // Leaves `out` untouched on failure. The comparison is made in double, where a float limit can
  // lie just below its decimal text: a duration of 0.7 is stored as about 0.69999999, so a key
  // written at 0.7 would be refused without the slack.
  bool Number(const json& v, const std::string& where, float lo, float hi, float& out) {
    if (!v.is_number()) return Fail(where, "expected a number");
    const double d = v.get<double>();
    // A little slack above, so a key written at the duration in decimal still fits the float duration.
    const double slack = 1e-4 * std::max(1.0, std::abs(static_cast<double>(hi)));
    if (!std::isfinite(d) || d < lo || d > hi + slack) return Fail(where, "number out of range");
    // The clamp takes the slack back, so `out` never passes `hi`.
    out = std::clamp(static_cast<float>(d), lo, hi);
    return true;
  }

  bool Pair(const json& v, const std::string& where, float& a, float& b) {
    if (!v.is_array() || v.size() != 2) return Fail(where, "expected [width, height]");
    return Number(v[0], where, 0, kMaxExtent, a) && Number(v[1], where, 0, kMaxExtent, b);
  }

  bool Colour(const json& v, const std::string& where, uint32_t& out) {
    if (!v.is_string()) return Fail(where, "expected a colour text");
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Fail(where, "expected #RRGGBB or #RRGGBBAA");
    uint32_t value = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      const char c = s[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail(where, "bad hex digit in colour");
      // Each digit shifts in four bits, so eight digits exactly fill the 32-bit value.
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    // Six digits get an opaque alpha in the low byte: "#FF8000" becomes 0xFF8000FF.
    out = s.size() == 7 ? (value << 8 | 0xFF) : value;
    return true;
  }

  // `lo` and `hi` bound the values, `duration` the key times. A bare number becomes a single key
  // at time 0, which Track::Sample returns for every time.
  bool TrackOf(const json& v, const std::string& where, float duration, float lo, float hi, Track& out) {
    if (v.is_number()) {
      Key k;
      if (!Number(v, where, lo, hi, k.value)) return false;
      out.keys = {k};
      return true;
    }
    if (!v.is_array() || v.empty() || v.size() > kMaxKeys)
      return Fail(where, "expected a number or 1.." + std::to_string(kMaxKeys) + " keys");
    out.keys.clear();
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      const json& k = v[i];
      if (!k.is_array() || k.size() < 2 || k.size() > 3)
        return Fail(at, "expected [time, value] or [time, value, ease]");
      Key key;
      if (!Number(k[0], at, 0, duration, key.time) || !Number(k[1], at, lo, hi, key.value)) return false;
      // Equal times are allowed and make a jump: with keys [0,0], [1,0], [1,5], [2,5] the value is
      // 0 just before 1 s and 5 from 1 s on.
      if (!out.keys.empty() && key.time < out.keys.back().time) return Fail(at, "key times go backwards");
      if (k.size() == 3) {
        // A third element that is not text ends in the same error as an unknown name.
        auto ease = k[2].is_string() ? EaseFromName(k[2].get<std::string>()) : std::nullopt;
        if (!ease) return Fail(at, "unknown ease");
        key.ease = *ease;
      }
      out.keys.push_back(key);
    }
    return true;
  }

  // Only the sprite and size are required. Other absent fields keep the defaults of Layer, and an
  // absent track has no keys, so sampling uses its fallback.
  bool LayerOf(const json& v, const std::string& where, float duration, Layer& out) {
    if (!v.is_object()) return Fail(where, "expected an object");
    auto sprite = v.find("sprite");
    if (sprite == v.end() || !sprite->is_string() || sprite->get<std::string>().empty() ||
        sprite->get<std::string>().size() > 128)
      return Fail(where + ".sprite", "expected a sprite name");
    out.sprite = sprite->get<std::string>();
    auto size = v.find("size");
    if (size == v.end()) return Fail(where + ".size", "missing");
    if (!Pair(*size, where + ".size", out.width, out.height)) return false;
    if (auto it = v.find("start"); it != v.end() && !Number(*it, where + ".start", 0, duration, out.start))
      return false;
    // A written end must lie within the sequence; leaving it out keeps -1, which means no end.
    if (auto it = v.find("end"); it != v.end() && !Number(*it, where + ".end", 0, duration, out.end))
      return false;
    if (auto it = v.find("tint"); it != v.end() && !Colour(*it, where + ".tint", out.tint)) return false;
    // One row for each animated property, with its target and value range. A new property needs a
    // row here and a read in SampleSequence.
    const struct {
      const char* name;
      Track* track;
      float lo, hi;
    } tracks[] = {{"x", &out.x, -kMaxExtent, kMaxExtent}, {"y", &out.y, -kMaxExtent, kMaxExtent},
                  {"scale", &out.scale, -100, 100},       {"scaleX", &out.scaleX, -100, 100},
                  {"scaleY", &out.scaleY, -100, 100},     {"rotation", &out.rotation, -36000, 36000},
                  {"opacity", &out.opacity, 0, 1}};
    for (const auto& t : tracks) {
      if (auto it = v.find(t.name); it != v.end()) {
        if (!TrackOf(*it, where + "." + t.name, duration, t.lo, t.hi, *t.track)) return false;
      }
    }
    return true;
  }

  bool SequenceOf(const json& v, const std::string& where, Sequence& out) {
    if (!v.is_object()) return Fail(where, "expected an object");
    auto duration = v.find("duration");
    if (duration == v.end()) return Fail(where + ".duration", "missing");
    // Read before the layers, because their start, end and key times are checked against it. The
    // lower bound above zero also keeps the fmod in SampleSequence from yielding NaN.
    if (!Number(*duration, where + ".duration", 0.001f, kMaxDuration, out.duration)) return false;
    if (auto it = v.find("loop"); it != v.end()) {
      if (!it->is_boolean()) return Fail(where + ".loop", "expected true or false");
      out.loop = it->get<bool>();
    }
    auto layers = v.find("layers");
    // An empty list passes and gives a sequence that draws nothing.
    if (layers == v.end() || !layers->is_array() || layers->size() > kMaxLayers)
      return Fail(where + ".layers", "expected a list of at most " + std::to_string(kMaxLayers) + " layers");
    for (size_t i = 0; i < layers->size(); ++i) {
      Layer layer;
      if (!LayerOf((*layers)[i], where + ".layers[" + std::to_string(i) + "]", out.duration, layer))
        return false;
      out.layers.push_back(std::move(layer));
    }
    return true;
  }
};

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& e : kEases)
    if (name == e.name) return e.ease;
  return std::nullopt;
}

// Running each tweeny curve from 0 to 1 returns the progress itself, which Track::Sample then
// stretches between two key values.
float ApplyEase(Ease ease, float t) {
  using E = tweeny::easing;
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::QuadIn:
      return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Ease::QuadOut:
      return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::QuadInOut:
      return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Ease::CubicIn:
      return E::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::CubicOut:
      return E::cubicOut.run(t, 0.0f, 1.0f);
    case Ease::CubicInOut:
      return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Ease::SineIn:
      return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::SineOut:
      return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::SineInOut:
      return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::BackIn:
      return E::backIn.run(t, 0.0f, 1.0f);
    case Ease::BackOut:
      return E::backOut.run(t, 0.0f, 1.0f);
    case Ease::ElasticOut:
      return E::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::BounceOut:
      return E::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::Hold:
      return t >= 1.0f ? 1.0f : 0.0f;
  }
  // Reached only by a value outside the enum, which is treated as linear.
  return t;
}

float Track::Sample(float time, float fallback) const {
  if (keys.empty()) return fallback;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key after `time`; keys are few, a linear walk is fine.
  size_t next = 1;
  // The early returns leave only times strictly between the first and last key, so there are at
  // least two keys and the walk stops on a valid one.
  while (next < keys.size() && keys[next].time <= time)
    ++next;
  const Key& a = keys[next - 1];
  const Key& b = keys[next];
  const float span = b.time - a.time;
  // With sorted keys a.time <= time < b.time, so the span is positive; the guard matters only for
  // tracks filled out of order by hand.
  const float t = span > 0 ? (time - a.time) / span : 1.0f;
  return Lerp(a.value, b.value, ApplyEase(a.ease, t));
}

// The pointer leads into the map, so it must not outlive the clip or the entry. The map's
// transparent comparison lets the lookup run without building a string.
const Sequence* Clip::Find(std::string_view name) const {
  if (name.empty()) return nullptr;
  auto it = sequences.find(name);
  return it == sequences.end() ? nullptr : &it->second;
}

std::vector<std::string> Clip::SequenceNames() const {
  std::vector<std::string> names;
  for (const auto& [name, seq] : sequences)
    names.push_back(name);
  return names;
}

// The set merges repeats, so a sprite used by many layers appears once.
std::set<std::string> Clip::SpriteNames() const {
  std::set<std::string> names;
  for (const auto& [name, seq] : sequences)
    for (const auto& layer : seq.layers)
      names.insert(layer.sprite);
  return names;
}

std::optional<Clip> ParseClip(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Clip> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.size() > kMaxClipBytes)
    return fail("clip larger than " + std::to_string(kMaxClipBytes) + " bytes");
  try {
    // With exceptions off, a syntax error comes back as a discarded value; the try block covers
    // what else may throw, such as a failed allocation.
    const json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail("malformed JSON");
    if (!doc.is_object()) return fail("clip: expected an object");
    Reader r;
    Clip clip;
    auto size = doc.find("size");
    if (size == doc.end()) return fail("size: missing");
    if (!r.Pair(*size, "size", clip.width, clip.height)) return fail(r.error);
    auto sequences = doc.find("sequences");
    if (sequences == doc.end() || !sequences->is_object() || sequences->empty() ||
        sequences->size() > kMaxSequences)
      return fail("sequences: expected 1.." + std::to_string(kMaxSequences) + " named sequences");
    for (const auto& [name, value] : sequences->items()) {
      if (name.empty()) return fail("sequences: a sequence has an empty name");
      Sequence seq;
      if (!r.SequenceOf(value, "sequences." + name, seq)) return fail(r.error);
      clip.sequences.emplace(name, std::move(seq));
    }
    return clip;
  } catch (const std::exception& e) {
    return fail(std::string("clip: ") + e.what());
  }
}

// The size is checked before reading, so an oversized file is not loaded, and the error_code
// overload reports a missing file without throwing.
std::optional<Clip> LoadClipFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxClipBytes) {
    if (error) *error = "cannot read " + path.string() + (ec ? ": " + ec.message() : ": file too large");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that could not be opened. An empty one goes on to ParseClip and fails there as
  // malformed JSON.
  if (!in && !in.eof()) {
    if (error) *error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::string why;
  // The reason goes into a local string first, so the file name can be put before it.
  auto clip = ParseClip(text.str(), &why);
  if (!clip && error) *error = path.filename().string() + ": " + why;
  return clip;
}

bool SequenceFinished(const Sequence& sequence, float time) {
  return !sequence.loop && time >= sequence.duration;
}

// `out` is replaced, not appended to; passing the same vector each frame reuses its storage.
void SampleSequence(const Sequence& sequence, float time, std::vector<LayerState>& out) {
  out.clear();
  // NaN and infinity would spoil the fmod below, so they sample the first frame, as do negative
  // times.
  if (!std::isfinite(time) || time < 0) time = 0;
  if (sequence.loop) {
    // For a duration of 2 s, time 5 becomes 1 and time 2 becomes 0, so a loop never samples its
    // exact end.
    time = std::fmod(time, sequence.duration);
  } else {
    time = std::min(time, sequence.duration);
  }
  for (const Layer& layer : sequence.layers) {
    // Both bounds are inclusive: a layer from 1 s to 2 s is drawn at exactly 1 and exactly 2.
    if (time < layer.start) continue;
    if (layer.end >= 0 && time > layer.end) continue;
    LayerState s;
    // Borrows the name from the sequence, so the states must not outlive it.
    s.sprite = &layer.sprite;
    // Back and elastic curves can overshoot the 0 to 1 range that the keys were held to. Opacity
    // is sampled first so that an invisible layer costs no further sampling.
    s.opacity = std::clamp(layer.opacity.Sample(time, 1), 0.0f, 1.0f);
    if (s.opacity <= 0) continue;
    const float scale = layer.scale.Sample(time, 1);
    // The common scale and the axis scale multiply: width 100 with scale 2 and scaleX 0.5 stays
    // 100. Fallbacks are 1 for factors and 0 for offsets, so missing tracks change nothing.
    s.width = layer.width * scale * layer.scaleX.Sample(time, 1);
    s.height = layer.height * scale * layer.scaleY.Sample(time, 1);
    s.x = layer.x.Sample(time, 0);
    s.y = layer.y.Sample(time, 0);
    s.rotation = layer.rotation.Sample(time, 0);
    s.tint = layer.tint;
    out.push_back(s);
  }
}

}  // namespace ruvo::art
