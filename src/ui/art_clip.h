// The skin's keyframe clips (assets/anim/*.json) behind the clip player's interface: each visible layer
// of the sampled sequence is a child image of the player's object, its box mapped onto the object's
// rectangle.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/art/anim_clip.h"
#include "platform/canvas/clip_player.h"

namespace ZelkUiFramework {

class ArtClip : public ruvo::canvas::Clip {
 public:
  explicit ArtClip(ruvo::art::Clip clip);
  // Null (and a log line) when the file is missing or malformed.
  static std::shared_ptr<ArtClip> Load(const std::filesystem::path& file);

  const std::vector<ruvo::canvas::ClipSequence>& Sequences() const override { return sequences_; }
  void Apply(ruvo::engine::GameObject& target, size_t index, float time) override;

 private:
  ruvo::art::Clip clip_;
  std::vector<ruvo::canvas::ClipSequence> sequences_;
  std::vector<const ruvo::art::Sequence*> byIndex_;
  std::vector<ruvo::art::LayerState> scratch_;
};

}  // namespace ZelkUiFramework
