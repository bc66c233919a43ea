// The house ad on screen: a full-screen card or clip over everything, whose close button appears when
// the creative has run and the caller's minimum has passed (on the engine's unscaled clock, so a paused
// game does not shorten it), and the bottom banner. Lives on its own canvas in the persistent scene.
#pragma once

#include <functional>
#include <vector>

#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"

namespace ruvo::ads {

struct HouseCreative;

class HouseAdOverlay : public engine::Component {
 public:
  void Awake() override;
  void Update() override;

  // Shows `creative` full screen; `closed(watchedToEnd)` runs once when the player closes it (or when the
  // overlay goes with the game: not watched).
  void Present(const HouseCreative& creative, double minSeconds, std::function<void(bool)> closed);
  bool Presenting() const { return presenting_; }
  // `creative` null hides the banner.
  void ShowBanner(const HouseCreative* creative);
  bool BannerShown() const;
  void OnDestroy() override;

 private:
  void Close();

  engine::Handle<engine::GameObject> ad_, close_, banner_;
  engine::Handle<canvas::Image> picture_, bannerPicture_;
  engine::Handle<canvas::Text> line_;
  std::vector<canvas::SpritePtr> frames_;
  double frameSeconds_ = 5, elapsed_ = 0, closableAfter_ = 0;
  bool presenting_ = false;
  std::function<void(bool)> closed_;
};

}  // namespace ruvo::ads
