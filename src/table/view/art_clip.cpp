/*
 * Draws keyframe clips as child images of the played object. Apply samples a sequence at a given
 * time and writes the result to numbered layer children, which are created on first need, reused
 * afterwards and hidden when surplus. LoadArtClip shares the parsed data between players but gives
 * each caller its own ArtClip, and so its own sampling buffer. ClipFollower compares a restart
 * counter once per frame and tells the canvas player what to play.
 */
#include "table/view/art_clip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cards/game.h"
#include "platform/canvas/build.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "table/table_widgets.h"
#include "ui/sprite_library.h"

namespace ruvo::tableview {

namespace {
// Apply reads the layer number from character 10 of the child name, so this prefix must stay 10
// characters long.
constexpr const char* kLayerPrefix = "clip_layer";

engine::GameObject* layerObject(engine::GameObject& target, size_t i) {
  const std::string name = kLayerPrefix + std::to_string(i);
  if (auto* o = target.FindChild(name)) return o;
  auto* o = canvas::AddRect(target, name, {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* img = canvas::AddImage(*o, {1, 1, 1, 1});
  img->raycastTarget = false;
  return o;
}
}  // namespace

ArtClip::ArtClip(std::shared_ptr<const art::Clip> clip) : clip_(std::move(clip)) {
  for (const auto& [name, seq] : clip_->sequences) {
    // sequences_ and data_ share one index, and data_ points into the clip that clip_ keeps alive.
    // A duration of 0 is raised to 0.01.
    sequences_.push_back({name, std::max(0.01f, seq.duration), seq.loop});
    data_.push_back(&seq);
  }
}

void ArtClip::Apply(engine::GameObject& target, size_t index, float time) {
  if (index >= data_.size()) return;
  art::SampleSequence(*data_[index], time, scratch_);
  const engine::Vec2 box = target.GetTransform().Size();
  const float sx = clip_->width > 0 ? box.x / clip_->width : 1,
              sy = clip_->height > 0 ? box.y / clip_->height : 1;
  // The smaller factor keeps the whole clip inside the box without distortion: a 200x100 clip in a
  // 100x100 box gets 0.5 and 1, so 0.5 is used.
  const float s = std::min(sx, sy);
  size_t i = 0;
  for (const auto& layer : scratch_) {
    auto* o = layerObject(target, i++);
    o->SetActive(true);
    auto& t = o->GetTransform();
    t.SetAnchoredPosition({layer.x * s, -layer.y * s});
    t.SetSize({std::max(1.0f, layer.width * s), std::max(1.0f, layer.height * s)});
    t.SetLocalEulerAngles({0, 0, -layer.rotation});
    auto* img = o->GetComponent<canvas::Image>();
    if (layer.sprite && (!img->sprite || img->sprite->name != *layer.sprite)) {
      // Rasterised once at the layer's natural clip size; scaling is the renderer's.
      img->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(
          *layer.sprite, std::clamp(int(std::lround(layer.width)), 8, 512),
          std::clamp(int(std::lround(layer.height)), 8, 512));
      img->preserveAspect = false;
    }
    // The tint is packed as red, green, blue, alpha from the high byte down. 0xFF800040 gives
    // about 1, 0.5, 0 and an alpha of 0.25, which opacity then scales.
    const uint32_t c = layer.tint;
    img->color = {float((c >> 24) & 0xFF) / 255, float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255,
                  float(c & 0xFF) / 255 * std::clamp(layer.opacity, 0.0f, 1.0f)};
  }
  // After a five-layer sequence, one with three layers hides clip_layer3 and clip_layer4. A child
  // with this prefix must end in a number, or stoul throws.
  for (const auto& child : target.Children())
    if (child->Name().rfind(kLayerPrefix, 0) == 0 && std::stoul(child->Name().substr(10)) >= i)
      child->SetActive(false);
}

void ArtClip::Clear(engine::GameObject& target) {
  for (const auto& child : target.Children())
    if (child->Name().rfind(kLayerPrefix, 0) == 0) child->SetActive(false);
}

std::shared_ptr<ArtClip> LoadArtClip(const std::string& fileName) {
  static std::map<std::string, std::shared_ptr<const art::Clip>> loaded;
  auto it = loaded.find(fileName);
  if (it == loaded.end()) {
    std::string error;
    auto clip = art::LoadClipFile(std::filesystem::path(Game::assetDir) / "anim" / fileName, &error);
    if (!clip) engine::log::Warn("Animation {}: {}", fileName, error);
    // A failed load is stored as null too, so a broken file is logged once and not read again.
    it = loaded.emplace(fileName, clip ? std::make_shared<const art::Clip>(std::move(*clip)) : nullptr).first;
  }
  return it->second ? std::make_shared<ArtClip>(it->second) : nullptr;
}

void ClipFollower::Awake() {
  if (auto* logic = GetGameObject().GetComponent<AnimationClip>()) seen_ = logic->restarts;
}

void ClipFollower::LateUpdate() {
  auto* logic = GetGameObject().GetComponent<AnimationClip>();
  auto* player = GetGameObject().GetComponent<canvas::ClipPlayer>();
  // Counting restarts, not comparing names, lets the same sequence play again. Several restarts
  // within one frame play only the last one.
  if (!logic || !player || logic->restarts == seen_) return;
  seen_ = logic->restarts;
  std::string name = logic->sequence;
  if (auto a = aliases.find(name); a != aliases.end()) name = a->second;
  if (name.empty() || !player->clip || !player->Play(name)) {
    player->Stop();
    ArtClip::Clear(GetGameObject());
  }
}

}  // namespace ruvo::tableview
