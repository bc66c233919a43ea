// The advertising manager of the phone skins, with our house ads as its network.
#pragma once

namespace ruvo::engine {
class Engine;
}

namespace ruvo::app {

// Creates the AdsManager in the persistent scene (nothing for the desktop skin, which shows no ads).
void InstallAds(engine::Engine& engine);

}  // namespace ruvo::app
