/*
 * Puts the advertising manager into the persistent scene, after first storing the callbacks
 * through which it reaches the backend, builds its network and reads the launch frequency.
 */
#include "app/ads_setup.h"

#include "backend/backend_manager.h"
#include "monetisation/ads_manager.h"
#include "net/online_services.h"
#include "platform/ads/house_ad_network.h"
#include "platform/engine/engine.h"

namespace ruvo::app {

void InstallAds(engine::Engine& engine) {
  if (!AdsManager::AdsAllowed() || AdsManager::instance()) return;
  // Looks the services up at each call rather than once here, as they may not exist yet.
  auto client = [] { return BackendManager::services ? BackendManager::services->Backend() : nullptr; };
  AdsManager::backend = client;
  AdsManager::makePrimaryNetwork = [client](engine::Engine& e) -> std::unique_ptr<ads::AdNetwork> {
    return std::make_unique<ads::HouseAdNetwork>(e, client);
  };
  AdsManager::interstitialLaunchFrequncy = [] {
    const BackendManager* manager = BackendManager::instance();
    return manager ? manager->interstitialLaunchFrequncy : 1;
  };
  engine.Scenes().PersistentScene().CreateObject("AdsManager")->AddComponent<AdsManager>();
}

}  // namespace ruvo::app
