/*
 * Fetches a catalogue of ad creatives through the backend client, then each picture they name, and
 * offers a creative only once its pictures are in. Load starts the chain: its reply is parsed into
 * creatives_, and FetchPictures fills their svg slots as answers arrive. Pick makes the choice for
 * IsLoaded, Show and SetBannerVisible, starting at next_, which Show moves on so the ads take
 * turns. Drawing belongs to a HouseAdOverlay, created when first needed. Fetch callbacks share
 * alive_ with the network, so a reply that comes after its destruction does nothing.
 */
#include "platform/ads/house_ad_network.h"

#include <algorithm>

#include "platform/ads/house_ad_overlay.h"
#include "platform/backendsvc/backend_client.h"
#include "platform/engine/engine.h"

namespace ruvo::ads {
using nlohmann::json;

std::vector<HouseCreative> ParseHouseAdCatalogue(const json& catalogue) {
  std::vector<HouseCreative> out;
  // Load parses without exceptions, so a broken body arrives as a discarded value. That is not an
  // object and gives an empty list.
  if (!catalogue.is_object()) return out;
  const auto list = catalogue.find("creatives");
  if (list == catalogue.end() || !list->is_array()) return out;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    HouseCreative c;
    c.id = item.value("id", std::string());
    c.clip = item.value("kind", std::string()) == "clip";
    if (const auto line = item.find("line"); line != item.end() && line->is_string())
      c.line = line->get<std::string>().substr(0, 200);
    // Held between 0.1 and 30 seconds: 0.02 becomes 0.1 and 60 becomes 30.
    if (const auto seconds = item.find("frameSeconds"); seconds != item.end() && seconds->is_number())
      c.frameSeconds = std::clamp(seconds->get<double>(), 0.1, 30.0);
    if (const auto frames = item.find("frames"); frames != item.end() && frames->is_array())
      for (const auto& f : *frames)
        if (f.is_string() && !f.get<std::string>().empty()) c.frames.push_back(f.get<std::string>());
    // A creative needs an id and at least one usable frame; one that lacks either is skipped and
    // the others are kept.
    if (c.id.empty() || c.frames.empty()) continue;
    out.push_back(std::move(c));
  }
  return out;
}

HouseAdNetwork::HouseAdNetwork(engine::Engine& engine, ClientSource client, std::string canvasName)
    : engine_(engine), client_(std::move(client)), canvasName_(std::move(canvasName)) {}

HouseAdNetwork::~HouseAdNetwork() {
  *alive_ = false;
  // The overlay sits in the persistent scene, so changing scenes would not remove it.
  if (auto* overlay = overlay_.Get()) engine_.Destroy(&overlay->GetGameObject());
}

void HouseAdNetwork::Load(AdFormat) {
  // One catalogue serves every format; a failed fetch is tried again at the next request.
  backendsvc::BackendClient* client = client_ ? client_() : nullptr;
  if (fetching_ || !creatives_.empty() || !client) return;
  fetching_ = true;
  client->Fetch(kCataloguePath, kMaxFileBytes, [this, alive = alive_](int status, std::string body) {
    if (!*alive) return;
    // Cleared before the status is checked; otherwise one failed fetch would block every later
    // Load.
    fetching_ = false;
    if (status != 200) return;
    creatives_ = ParseHouseAdCatalogue(json::parse(body, nullptr, false));
    FetchPictures();
  });
}

void HouseAdNetwork::FetchPictures() {
  backendsvc::BackendClient* client = client_ ? client_() : nullptr;
  if (!client) return;
  for (size_t i = 0; i < creatives_.size(); ++i) {
    // Each frame gets an empty slot before its fetch starts, so replies can arrive in any order
    // and still land at their own index.
    creatives_[i].svg.assign(creatives_[i].frames.size(), std::string());
    for (size_t f = 0; f < creatives_[i].frames.size(); ++f) {
      client->Fetch(std::string("/ads/") + creatives_[i].frames[f], kMaxFileBytes,
                    [this, alive = alive_, i, f](int status, std::string body) {
                      if (!*alive || i >= creatives_.size() || f >= creatives_[i].svg.size()) return;
                      // A missing picture leaves its creative incomplete: it is never shown.
                      if (status == 200) creatives_[i].svg[f] = std::move(body);
                    });
    }
  }
}

const HouseCreative* HouseAdNetwork::Pick(AdFormat format) const {
  // A rewarded ad is a clip when there is one; interstitials and banners take any creative, in turn.
  const HouseCreative* found = nullptr;
  for (size_t k = 0; k < creatives_.size(); ++k) {
    // The search starts at next_ and wraps: with three creatives and next_ at 2, the order is 2,
    // 0, 1. With no creatives the loop does not run, so there is no division by zero.
    const HouseCreative& c = creatives_[(next_ + k) % creatives_.size()];
    bool ready = c.Complete();
    for (const auto& svg : c.svg)
      ready = ready && !svg.empty();
    if (!ready) continue;
    if (format == AdFormat::kRewarded && !c.clip) {
      // The first ready creative that is not a clip is kept as a fallback while the search for a
      // clip goes on.
      if (!found) found = &c;
      continue;
    }
    if (format == AdFormat::kBanner && c.clip) continue;
    return &c;
  }
  return format == AdFormat::kBanner ? nullptr : found;
}

bool HouseAdNetwork::IsLoaded(AdFormat format) const {
  return Pick(format) != nullptr;
}

HouseAdOverlay* HouseAdNetwork::Overlay() {
  // The handle gives null once the overlay has been destroyed, and a new one is then made.
  if (auto* overlay = overlay_.Get()) return overlay;
  auto* object = engine_.Scenes().PersistentScene().CreateObject(canvasName_);
  overlay_ = object->AddComponent<HouseAdOverlay>()->HandleAs<HouseAdOverlay>();
  return overlay_.Get();
}

bool HouseAdNetwork::Show(AdFormat format, double minSeconds, std::function<void(bool watchedToEnd)> closed) {
  const HouseCreative* creative = Pick(format);
  if (!creative || format == AdFormat::kBanner || Showing()) return false;
  // Pick returns a pointer into creatives_, so the subtraction gives its index. Showing index 2 of
  // three sets next_ to 0.
  next_ = (size_t(creative - creatives_.data()) + 1) % creatives_.size();
  Overlay()->Present(*creative, minSeconds, std::move(closed));
  return true;
}

bool HouseAdNetwork::Showing() const {
  const auto* overlay = overlay_.Get();
  return overlay && overlay->Presenting();
}

void HouseAdNetwork::SetBannerVisible(bool visible) {
  const HouseCreative* creative = visible ? Pick(AdFormat::kBanner) : nullptr;
  // Hiding a banner when there is no overlay must not create one. If an overlay exists, the null
  // creative is passed on to it, also when a banner was wanted but none is ready.
  if (!creative && !overlay_) return;
  Overlay()->ShowBanner(creative);
}

bool HouseAdNetwork::BannerVisible() const {
  const auto* overlay = overlay_.Get();
  return overlay && overlay->BannerShown();
}

}  // namespace ruvo::ads
