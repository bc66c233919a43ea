// What the advertising manager asks of an ad network: load, say whether a format is ready, show it full
// screen and report its close, and show or hide a banner. An outside network's SDK fills it behind an
// adapter; HouseAdNetwork fills it with our own creatives. Every call and callback is on the main thread.
// A network only shows ads: a rewarded video's coins are the backend's to pay (AdsManager).
#pragma once

#include <functional>

namespace ruvo::ads {

enum class AdFormat { kBanner, kInterstitial, kRewarded };

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Starts loading the format; a format already loaded stays loaded until it is shown.
  virtual void Load(AdFormat format) = 0;
  virtual bool IsLoaded(AdFormat format) const = 0;
  // Shows an interstitial or rewarded ad over everything. The player cannot close it before
  // `minSeconds` (and not before the creative has run); `closed(watchedToEnd)` runs once when it goes.
  // False, and no callback, when nothing is loaded.
  virtual bool Show(AdFormat format, double minSeconds, std::function<void(bool watchedToEnd)> closed) = 0;
  virtual bool Showing() const = 0;
  // The banner at the bottom of the screen, when one is loaded.
  virtual void SetBannerVisible(bool visible) = 0;
  virtual bool BannerVisible() const = 0;
};

}  // namespace ruvo::ads
