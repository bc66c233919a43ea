// Our own ad network: the house ads of the game's server (GET /ads/house-ads.json and the pictures it
// names). A card is one picture, a clip a few pictures one after the other; either is shown as an overlay
// with a close button that appears when its time has run. Nothing is sent to anyone but our server.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ads/ad_network.h"
#include "platform/engine/handle.h"

namespace ruvo::backendsvc {
class BackendClient;
}
namespace ruvo::engine {
class Engine;
}

namespace ruvo::ads {

class HouseAdOverlay;

struct HouseCreative {
  std::string id;
  bool clip = false;                // a clip: the frames in turn; a card: the first frame
  std::vector<std::string> frames;  // picture names under /ads/
  double frameSeconds = 5;
  std::string line;              // the sentence under the picture
  std::vector<std::string> svg;  // the fetched pictures, in frame order
  bool Complete() const { return !frames.empty() && svg.size() == frames.size(); }
  double RunSeconds() const { return clip ? frameSeconds * double(frames.size()) : frameSeconds; }
};

// The creatives of a catalogue; entries that are not objects with an id and pictures are left out.
std::vector<HouseCreative> ParseHouseAdCatalogue(const nlohmann::json& catalogue);

class HouseAdNetwork final : public AdNetwork {
 public:
  static constexpr const char* kCataloguePath = "/ads/house-ads.json";
  static constexpr size_t kMaxFileBytes = 1 << 20;

  // The client (none until the services are found; it must outlive the network) only fetches public
  // files; the overlay lives in the engine's persistent scene.
  using ClientSource = std::function<backendsvc::BackendClient*()>;
  // `canvasName` names the overlay's root object (two networks of house ads need two).
  HouseAdNetwork(engine::Engine& engine, ClientSource client, std::string canvasName = kCanvasName);
  ~HouseAdNetwork() override;

  void Load(AdFormat format) override;
  bool IsLoaded(AdFormat format) const override;
  bool Show(AdFormat format, double minSeconds, std::function<void(bool watchedToEnd)> closed) override;
  bool Showing() const override;
  void SetBannerVisible(bool visible) override;
  bool BannerVisible() const override;

  // The overlay's object names, for tests that tap them.
  static constexpr const char* kCanvasName = "HouseAdCanvas";
  static constexpr const char* kOverlayName = "HouseAd";
  static constexpr const char* kCloseName = "HouseAdClose";
  static constexpr const char* kBannerName = "HouseBanner";

 private:
  const HouseCreative* Pick(AdFormat format) const;
  void FetchPictures();
  HouseAdOverlay* Overlay();

  engine::Engine& engine_;
  ClientSource client_;
  std::string canvasName_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool fetching_ = false;
  std::vector<HouseCreative> creatives_;
  size_t next_ = 0;  // creatives take turns
  engine::Handle<HouseAdOverlay> overlay_;
};

}  // namespace ruvo::ads
