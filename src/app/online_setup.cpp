#include "app/online_setup.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/ads_setup.h"
#include "backend/backend_manager.h"
#include "cards/game.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/mac_title_scene.h"
#include "net/online_services.h"
#include "net/room_network_manager.h"
#include "platform/backendsvc/backend_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/preferences.h"

namespace ruvo::app {

std::filesystem::path SettingsFile() {
  return engine::Preferences::DefaultFile().parent_path() / "settings.json";
}

namespace {
std::string SettingsText(const char* key) {
  std::ifstream in(SettingsFile());
  if (!in) return {};
  const auto settings = nlohmann::json::parse(in, nullptr, false);
  if (!settings.is_object() || !settings.contains(key) || !settings[key].is_string()) return {};
  return settings[key].get<std::string>();
}
}  // namespace

std::string ConfiguredServer(const std::string& commandLine) {
  return commandLine.empty() ? SettingsText("server") : commandLine;
}

std::string ConfiguredCa(const std::string& commandLine) {
  return commandLine.empty() ? SettingsText("ca") : commandLine;
}

namespace {
// The desktop title has no menu that logs the backend manager in: its online tables do, before the room's
// ticket (the room layer's login joins this one, and the manager's answer comes first), so the table's
// stakes and winnings move the backend's balance. A run logs in once.
void LogInBackendManager(engine::Engine& engine) {
  BackendManager* backend = BackendManager::instance();
  if (!backend)
    backend =
        engine.Scenes().PersistentScene().CreateObject("BackendManager")->AddComponent<BackendManager>();
  if (!backend->loggedInToCurrentSession) backend->LoginAsGuest();
}
}  // namespace

std::unique_ptr<OnlineServices> InstallOnline(engine::Engine& engine, const std::string& server,
                                              const std::string& caFile) {
  auto services = std::make_unique<OnlineServices>(server, engine.Dispatch());
  services->SetCertificateAuthority(caFile);
  OnlineServices* raw = services.get();
  RoomNetworkManager::services = raw;
  BackendManager::services = raw;
  auto& persistent = engine.Scenes().PersistentScene();
  if (!RoomNetworkManager::instance())
    persistent.CreateObject("RoomNetworkManager")->AddComponent<RoomNetworkManager>();
  // Reachability is the configured server's health check, asked in the background.
  Game::connectivityProbe = [raw] { return raw->Reachable(); };
  // The main menu's online buttons stop while the room manager finds this build outdated.
  IntroScreenUIController::checkForNewVersion = [] {
    auto* rooms = RoomNetworkManager::instance();
    return rooms && rooms->CheckForNewVersion();
  };
  InstallAds(engine);
  MacTitleScene::onlinePlayAvailable = true;
  // The title's check before an online table: find or start the services, then ask the server itself.
  MacTitleScene::networkCheck = [raw, &engine](std::function<void(bool)> done) {
    std::string why;
    if (!raw->Locate(&why)) {
      engine::log::Warn("online: {}", why);
      return done(false);
    }
    raw->StartHealthChecks();
    // On loopback or a LAN this answers in milliseconds; the title shows its loading screen meanwhile.
    const bool answers = ServerAnswersHealthCheck(raw->Address(), 1500);
    if (answers) LogInBackendManager(engine);
    done(answers);
  };
  return services;
}

void FinishBackendWrites(engine::Engine& engine, OnlineServices* services,
                         std::chrono::milliseconds timeout) {
  backendsvc::BackendClient* client = services ? services->Backend() : nullptr;
  if (!client) return;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // An answer's callback may send the record's next write, or a write again.
    engine.Dispatch().Drain();
    const BackendManager* manager = BackendManager::instance();
    const bool chainsDone = !manager || !manager->hasUnansweredWrites();
    if (chainsDone && client->WaitForAnswers(std::chrono::milliseconds(0)) &&
        engine.Dispatch().Pending() == 0)
      return;
    if (std::chrono::steady_clock::now() >= end) break;
    client->WaitForAnswers(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr,
               "ruvo: the game server did not confirm the last changes within %lld s; coins or counters "
               "won just now may be missing from your account\n",
               static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
}

}  // namespace ruvo::app
