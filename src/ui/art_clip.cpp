/*
 * Plays a keyframe clip by posing child images under a target object. The constructor indexes the
 * clip's sequences, and Apply samples one at a given time and updates the children. These are
 * found by name and reused, so they are created only when a frame needs more layers than before.
 */
#include "ui/art_clip.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/canvas/build.h"
#include "platform/canvas/image.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "ui/sprite_library.h"

namespace ZelkUiFramework {

// The two lists grow together, so an index from Sequences() picks the matching entry in byIndex_.
ArtClip::ArtClip(ruvo::art::Clip clip) : clip_(std::move(clip)) {
  for (const auto& name : clip_.SequenceNames()) {
    const ruvo::art::Sequence* s = clip_.Find(name);
    if (!s) continue;
    sequences_.push_back({name, s->duration, s->loop});
    byIndex_.push_back(s);
  }
}

std::shared_ptr<ArtClip> ArtClip::Load(const std::filesystem::path& file) {
  std::string error;
  auto clip = ruvo::art::LoadClipFile(file, &error);
  if (!clip) {
    ruvo::engine::log::Warn("Clip {} not usable: {}", file.string(), error);
    return nullptr;
  }
  return std::make_shared<ArtClip>(std::move(*clip));
}

void ArtClip::Apply(ruvo::engine::GameObject& target, size_t index, float time) {
  if (index >= byIndex_.size()) return;
  scratch_.clear();
  ruvo::art::SampleSequence(*byIndex_[index], time, scratch_);
  const auto rect = target.GetTransform().Size();
  // The smaller ratio keeps the clip's proportions: a 400 by 200 clip in a 220 square gets 0.55.
  const float s =
      clip_.width > 0 && clip_.height > 0 ? std::min(rect.x / clip_.width, rect.y / clip_.height) : 1;
  size_t used = 0;
  for (const auto& layer : scratch_) {
    const std::string name = "ClipLayer" + std::to_string(used++);
    ruvo::engine::GameObject* o = target.FindChild(name);
    if (!o) {
      o = ruvo::canvas::AddRect(target, name, {0.5f, 0.5f}, {0, 0}, {1, 1});
      ruvo::canvas::AddImage(*o, {1, 1, 1, 1})->raycastTarget = false;
    }
    o->SetActive(true);
    auto& t = o->GetTransform();
    // Clip coordinates run downward and clockwise, hence both sign changes.
    t.SetAnchoredPosition({layer.x * s, -layer.y * s});
    t.SetSizeDelta({layer.width * s, layer.height * s});
    t.SetLocalEulerAngles({0, 0, -layer.rotation});
    auto* img = o->GetComponent<ruvo::canvas::Image>();
    const uint32_t c = layer.tint;
    img->color = {float((c >> 24) & 0xFF) / 255, float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255,
                  float(c & 0xFF) / 255 * layer.opacity};
    // Rasterised in 64-pixel steps of the drawn size, so a growing layer does not make a picture per frame.
    const auto px = [](float v) { return std::max(64, int(std::ceil(v * 2 / 64)) * 64); };
    // The size is doubled before rounding: 100 units become 200, then 256.
    if (layer.sprite)
      img->sprite = SpriteLibrary::Current().Get(*layer.sprite, px(layer.width * s), px(layer.height * s));
  }
  // Hides layers left from a fuller frame; the names have no gaps, so the first missing one ends
  // the search.
  for (size_t i = used;; ++i) {
    ruvo::engine::GameObject* o = target.FindChild("ClipLayer" + std::to_string(i));
    if (!o) break;
    o->SetActive(false);
  }
}

}  // namespace ZelkUiFramework
