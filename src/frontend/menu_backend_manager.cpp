#include "frontend/menu_backend_manager.h"

#include "backend/backend_manager.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace ruvo {

using ZelkUiFramework::LoginType;

BackendManagerMenuBackend::BackendManagerMenuBackend() {
  login_ =
      BackendManager::onLoginEvent.Subscribe([this](bool success, LoginType type, bool newAccount,
                                                    const std::optional<ZelkUiFramework::BackendError>& e) {
        onLoginEvent.Raise(success, ZelkUiFramework::LoginTypeName(type), newAccount,
                           e ? e->error : std::string());
      });
  setup_ = BackendManager::onBackendSetupCompleteEvent.Subscribe(
      [this](bool success) { onBackendSetupCompleteEvent.Raise(success); });
  status_ = BackendManager::onLoginStatusEvent.Subscribe(
      [this](const std::string& status) { onLoginStatusEvent.Raise(status); });
}

void BackendManagerMenuBackend::Login(const std::string& loginType) {
  if (auto* manager = BackendManager::instance()) {
    const LoginType type = ZelkUiFramework::LoginTypeFromName(loginType);
    return manager->Login(type == LoginType::None ? LoginType::Guest : type);
  }
  MenuBackend::Login(loginType);
}

bool BackendManagerMenuBackend::loggedInToCurrentSession() const {
  auto* manager = BackendManager::instance();
  return manager && manager->loggedInToCurrentSession;
}

bool BackendManagerMenuBackend::isNewAccount() const {
  auto* manager = BackendManager::instance();
  return manager && manager->isNewAccount;
}

void BackendManagerMenuBackend::GetLocalPlayerTitleData(const std::string& key, DataCallback callback) {
  if (auto* manager = BackendManager::instance()) return manager->GetLocalPlayerTitleData(key, callback);
  MenuBackend::GetLocalPlayerTitleData(key, std::move(callback));
}

void BackendManagerMenuBackend::UpdateUserData(const std::string& key, const std::string& value,
                                               bool isPrivate) {
  if (auto* manager = BackendManager::instance()) manager->UpdateUserData(key, value, isPrivate);
}

int BackendManagerMenuBackend::interstitialLaunchFrequncy() const {
  auto* manager = BackendManager::instance();
  return manager ? manager->interstitialLaunchFrequncy : MenuBackend::interstitialLaunchFrequncy();
}

bool UseBackendManagerForMenu(engine::Scene& persistent) {
  if (!BackendManager::services) return false;
  if (!BackendManager::instance()) persistent.CreateObject("BackendManager")->AddComponent<BackendManager>();
  static BackendManagerMenuBackend backend;
  MenuBackend::Install(&backend);
  return true;
}

}  // namespace ruvo
