// The art layer's keyframe clips (assets/anim/*.json) behind the canvas clip player: each layer of a
// sequence is a child image of the played object, placed, turned and faded from the sampled state. A
// ClipFollower plays on its object whatever the table logic last asked of the headless AnimationClip.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/anim_clip.h"
#include "platform/canvas/clip_player.h"
#include "platform/engine/component.h"

namespace ruvo::tableview {

class ArtClip : public canvas::Clip {
 public:
  explicit ArtClip(std::shared_ptr<const art::Clip> clip);
  const std::vector<canvas::ClipSequence>& Sequences() const override { return sequences_; }
  void Apply(engine::GameObject& target, size_t index, float time) override;
  // Hides every layer object of the target (nothing plays).
  static void Clear(engine::GameObject& target);

 private:
  std::shared_ptr<const art::Clip> clip_;
  std::vector<canvas::ClipSequence> sequences_;
  std::vector<const art::Sequence*> data_;
  std::vector<art::LayerState> scratch_;
};

// Loads (once per process) a clip file under <assets>/anim; null with a logged reason when it is broken.
std::shared_ptr<ArtClip> LoadArtClip(const std::string& fileName);

// Mirrors the table logic's AnimationClip on the same object onto a canvas ClipPlayer: every restart of
// a named sequence the clip has plays it from its first frame; the empty or an unknown name clears it.
class ClipFollower : public engine::Component {
 public:
  std::map<std::string, std::string> aliases;  // logic sequence name -> clip sequence name
  void Awake() override;
  void LateUpdate() override;

 private:
  int seen_ = 0;
};

}  // namespace ruvo::tableview
