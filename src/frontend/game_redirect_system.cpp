/*
 * Turns a remote JSON text into at most one dialog that sends the player to another application's
 * store page. A successful backend setup runs Init, which passes the text to ProcessJson; that
 * fills the public fields, then chooses the forced or the dismissable dialog. The dialog's
 * callbacks come later and reach the object through a handle, and DownloadNow builds the address
 * from the id kept in _targetAppID.
 */
#include "frontend/game_redirect_system.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "backend/backend_manager.h"
#include "backend/backend_values.h"
#include "cards/game.h"
#include "common/extension_utils.h"
#include "frontend/menu_backend.h"
#include "platform/engine/device.h"
#include "platform/engine/log.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"

namespace ZelkUiFramework {

using ruvo::Game;

void GameRedirectSystem::OnEnable() {
  auto self = HandleAs<GameRedirectSystem>();
  // The manager's own event: the menu's backend seam is installed only after this object wakes.
  setupComplete_ = BackendManager::onBackendSetupCompleteEvent.Subscribe([self](bool success) {
    if (self && success) self->Init();
  });
}

void GameRedirectSystem::OnDisable() {
  setupComplete_.Reset();
}

void GameRedirectSystem::Init() {
  ProcessJson(ruvo::MenuBackend::Current().gameRedirectConfig());
}

void GameRedirectSystem::ProcessJson(const std::string& jsonText) {
  if (jsonText.empty()) return;
  // With exceptions turned off by the last argument, malformed text gives a discarded value, which
  // the next test catches together with arrays and bare values.
  const nlohmann::json config = nlohmann::json::parse(jsonText, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    ruvo::engine::log::Warn("redirect: configuration is not a JSON object");
    return;
  }
  const auto android = config.find("android");
  if (android == config.end() || !android->is_object()) return;
  // A missing key counts as false, so an empty "android" object clears both flags and no dialog
  // follows.
  auto flag = [&](const char* key) {
    const auto it = android->find(key);
    return it != android->end() && ParseLenientBool(*it);
  };
  _suspended = flag("suspended");
  _forceupdate = flag("forceupdate");
  const auto target = android->find("targetapp");
  // A target that is not a string becomes an empty one and ends at the next test.
  _targetAppID = target != android->end() && target->is_string() ? target->get<std::string>() : std::string();
  if (!_suspended || _targetAppID.empty()) return;
  // Checked before any dialog is built: "com.example.app_2" passes, "app?x=1" is refused for its
  // "?" and "=".
  if (!IsAppIdentifier(_targetAppID)) {
    ruvo::engine::log::Warn("redirect: target application refused (not an application id)");
    return;
  }
  auto self = HandleAs<GameRedirectSystem>();
  const std::string title = Game::GetLocTxt(LKeys::UPDATEGAMETITLE);
  const std::string body = Game::GetLocTxt(LKeys::DOWNLOADMESSAGE);
  if (_forceupdate) {
    // Kept on screen: DOWNLOAD opens the store and the dialog stays; the back key cannot close it.
    DialogBox::Show(
        title, body, Game::GetLocTxt(LKeys::DOWNLOAD),
        [self](bool, bool) {
          if (self) self->DownloadNow();
        },
        false, true);
    return;
  }
  DialogBox::Show(title, body, Game::GetLocTxt(LKeys::DOWNLOAD), Game::GetLocTxt(LKeys::LATER),
                  [self](bool yes, bool cancelled) {
                    if (!self) return;
                    if (yes && !cancelled)
                      self->DownloadNow();
                    else
                      self->DownloadLater();
                  });
}

void GameRedirectSystem::DownloadNow() {
  if (_targetAppID.empty()) return;
  ruvo::engine::Device::Current().OpenUrl(StoreAppPageUrl(_targetAppID));
}

void GameRedirectSystem::DownloadLater() {}

std::string GameRedirectSystem::StoreAppPageUrl(const std::string& appId) {
  return GameSkinData::gameSkin().currentGameData().storeAppsURL +
         "details?id=" + ruvo::ExtensionUtils::PercentEncode(appId);
}

bool GameRedirectSystem::IsAppIdentifier(const std::string& appId) {
  if (appId.empty() || appId.size() > 150) return false;
  // The unsigned type matters: isalnum is undefined for the negative values a plain char can hold.
  for (unsigned char c : appId)
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  return true;
}

}  // namespace ZelkUiFramework
