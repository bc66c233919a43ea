/*
 * Builds one ad panel and one banner in Awake, both hidden, and afterwards only swaps their
 * pictures, text and active flags. Present fills the panel and restarts the clock; Update advances
 * it, turns the frames and reveals the close button; Close hides the panel and reports true, while
 * OnDestroy reports false for an ad still open. Both endings move the callback out of closed_
 * before running it, so it runs at most once per presentation.
 */
#include "platform/ads/house_ad_overlay.h"

#include <algorithm>

#include "platform/ads/house_ad_network.h"
#include "platform/art/raster.h"
#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/engine/engine.h"
#include "platform/engine/held_subscriptions.h"

namespace ruvo::ads {

namespace {

// Above the dialogs and the loading screen: an interstitial shown as the player leaves a table covers
// the loading of the menu.
constexpr int kOverlaySortOrder = 1100;
constexpr int kPictureWidth = 960, kPictureHeight = 640;

// The sprite takes its size from the raster, not from the request, so that width and height match
// the pixels moved in.
canvas::SpritePtr SpriteOf(const std::string& svg, const std::string& name, int width, int height) {
  std::optional<art::Raster> raster = art::RasterizeSvg(svg, width, height);
  if (!raster) return nullptr;  // a broken picture shows the flat panel behind it
  auto sprite = std::make_shared<canvas::Sprite>();
  sprite->name = name;
  sprite->width = raster->width;
  sprite->height = raster->height;
  sprite->rgba = std::move(raster->rgba);
  return sprite;
}

}  // namespace

void HouseAdOverlay::Awake() {
  engine::GameObject& root = GetGameObject();
  root.GetTransform().MakeRect();
  root.AddComponent<canvas::Canvas>()->sortOrder = kOverlaySortOrder;

  engine::GameObject* ad = canvas::AddStretched(root, HouseAdNetwork::kOverlayName);
  canvas::AddImage(*ad, {0.04f, 0.05f, 0.12f, 0.92f});  // takes every tap meant for the game beneath
  engine::GameObject* picture =
      canvas::AddRect(*ad, "Creative", {0.5f, 0.5f}, {0, 20}, {float(kPictureWidth), float(kPictureHeight)});
  picture_ = canvas::AddImage(*picture, {1, 1, 1, 1}, 28)->HandleAs<canvas::Image>();
  engine::GameObject* line = canvas::AddRect(*ad, "Line", {0.5f, 0.5f}, {0, -kPictureHeight / 2.0f - 30},
                                             {float(kPictureWidth), 60});
  line_ = canvas::AddText(*line, "", 34, {1, 0.97f, 0.92f, 1})->HandleAs<canvas::Text>();
  engine::GameObject* close =
      canvas::AddRect(*ad, HouseAdNetwork::kCloseName, {0.5f, 0.5f},
                      {kPictureWidth / 2.0f + 10, kPictureHeight / 2.0f + 40}, {88, 88});
  canvas::AddImage(*close, {1, 0.97f, 0.92f, 1}, -1);
  canvas::AddText(*canvas::AddStretched(*close, "Label"), "X", 44, {0.08f, 0.09f, 0.24f, 1});
  auto* button = close->AddComponent<canvas::Button>();
  // The click handler keeps a handle instead of a raw pointer, so a click after the overlay is
  // gone does nothing.
  auto self = HandleAs<HouseAdOverlay>();
  engine::HoldSubscription(*close, button->onClick.Subscribe([self] {
    if (self) self->Close();
  }));
  // The button needs its own flag although it sits inside the panel: without it, activating the
  // panel would show the button too.
  close->SetActive(false);
  ad->SetActive(false);

  engine::GameObject* banner =
      canvas::AddRect(root, HouseAdNetwork::kBannerName, {0.5f, 0}, {0, 60}, {480, 120});
  bannerPicture_ = canvas::AddImage(*banner, {1, 1, 1, 1}, 12)->HandleAs<canvas::Image>();
  // The house banner has nothing to tap: what lies beneath it keeps its taps.
  bannerPicture_.Get()->raycastTarget = false;
  banner->SetActive(false);

  ad_ = ad->GetHandle();
  close_ = close->GetHandle();
  banner_ = banner->GetHandle();
}

void HouseAdOverlay::Present(const HouseCreative& creative, double minSeconds,
                             std::function<void(bool)> closed) {
  frames_.clear();
  // All pictures are rasterised here, so Update only swaps pointers. A broken one stays in the
  // list as null, which keeps the later frames at their proper times.
  for (size_t i = 0; i < creative.svg.size(); ++i)
    frames_.push_back(SpriteOf(creative.svg[i], creative.frames[i], kPictureWidth, kPictureHeight));
  // The min keeps an empty list empty; a plain resize to 1 would add a null sprite.
  if (!creative.clip) frames_.resize(std::min<size_t>(frames_.size(), 1));
  // The floor keeps the division in Update away from zero and negative lengths.
  frameSeconds_ = std::max(0.1, creative.frameSeconds);
  elapsed_ = 0;
  // The longer wait wins: a clip of 3 frames at 5 s with a minimum of 10 s can be closed after 15
  // s, a 5 s card with the same minimum after 10 s.
  closableAfter_ = std::max(minSeconds, creative.RunSeconds());
  presenting_ = true;
  closed_ = std::move(closed);
  if (auto* picture = picture_.Get()) picture->sprite = frames_.empty() ? nullptr : frames_.front();
  if (auto* line = line_.Get()) line->SetText(creative.line);
  if (auto* close = close_.Get()) close->SetActive(false);
  if (auto* ad = ad_.Get()) ad->SetActive(true);
}

void HouseAdOverlay::Update() {
  if (!presenting_) return;
  elapsed_ += GetEngine().Time().unscaledDeltaTime;
  // With 3 frames of 5 s, 12 s gives 12 / 5 = 2.4, cut to frame 2; 20 s gives 4, held at 2.
  if (!frames_.empty())
    if (auto* picture = picture_.Get()) {
      // A clip holds its last picture until it is closed.
      const size_t frame = std::min(frames_.size() - 1, size_t(elapsed_ / frameSeconds_));
      picture->sprite = frames_[frame];
    }
  if (elapsed_ >= closableAfter_)
    if (auto* close = close_.Get(); close && !close->ActiveSelf()) close->SetActive(true);
}

void HouseAdOverlay::Close() {
  if (!presenting_ || elapsed_ < closableAfter_) return;
  presenting_ = false;
  if (auto* ad = ad_.Get()) ad->SetActive(false);
  frames_.clear();
  // State is reset before the callback runs, so the callback may call Present again without its
  // new ad being wiped.
  auto closed = std::move(closed_);
  closed_ = nullptr;
  if (closed) closed(true);
}

void HouseAdOverlay::ShowBanner(const HouseCreative* creative) {
  auto* banner = banner_.Get();
  if (!banner) return;
  if (creative && !creative->svg.empty()) {
    // The banner gets its own smaller raster on each call, with "@banner" in the name to tell it
    // from the full-screen sprite of the same picture.
    if (auto* picture = bannerPicture_.Get())
      picture->sprite = SpriteOf(creative->svg.front(), creative->frames.front() + "@banner", 480, 120);
  }
  banner->SetActive(creative != nullptr);
}

bool HouseAdOverlay::BannerShown() const {
  const auto* banner = banner_.Get();
  return banner && banner->ActiveSelf();
}

void HouseAdOverlay::OnDestroy() {
  presenting_ = false;
  auto closed = std::move(closed_);
  closed_ = nullptr;
  if (closed) closed(false);
}

}  // namespace ruvo::ads
