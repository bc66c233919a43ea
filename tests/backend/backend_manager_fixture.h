// A real ruvo-server program on 127.0.0.1 and headless engines as devices, for the backend manager's tests.
// A "device" is a headless engine with its own in-memory preferences; a reinstall is a new device that
// keeps only the guest's custom id.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../e2e/backend_crash/server_process.h"
#include "backend/backend_manager.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "net/online_services.h"
#include "platform/engine/harness.h"
#include "ui/dialog_box.h"

namespace ruvo::backend_testing {
namespace fs = std::filesystem;
using nlohmann::json;
using ZelkUiFramework::LoginType;
using Code = backendsvc::BackendErrorCode;

struct LoginSeen {
  int count = 0;
  bool success = false, isNew = false;
  LoginType type = LoginType::None;
  int errorCode = 0;
};

class BackendManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-bm-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "server.json") << "{}";
    Game::connectivityProbe = [this] { return online_; };
  }
  void TearDown() override {
    StopDevice();
    server_.reset();
    Game::connectivityProbe = nullptr;
    fs::remove_all(dir_);
  }

  void StartServer() {
    server_ = std::make_unique<e2e::ServerProcess>(dir_ / "data", dir_ / "server.json");
    ASSERT_TRUE(server_->Running());
  }

  // A device: fresh preferences (the first-launch setup), the guest id when given, the services at the
  // test's server, a dialog layer and the manager.
  // `prepare` runs on the new engine before the services and the manager exist (a table opened there).
  void StartDevice(const std::string& customId = "",
                   const std::function<void(engine::Engine&)>& prepare = nullptr) {
    StopDevice();
    PlayerProfile::resetForTests();
    Game::remoteGameVersion = Game::adNetworkPriority = Game::bannerNetworkPriority = -1;
    Game::showBanner = Game::showInterstial = Game::useAdaptiveBanner = true;
    Game::gameConfig.reset();
    harness_ = std::make_unique<engine::Harness>();
    engine::Engine& engine = harness_->GetEngine();
    PlayerPreference::firstLaunchSetup();
    if (prepare) prepare(engine);
    if (!customId.empty()) engine.Prefs().SetString(OnlineServices::kGuestIdKey, customId);
    services_ =
        std::make_unique<OnlineServices>("127.0.0.1:" + std::to_string(server_->Port()), engine.Dispatch());
    BackendManager::services = services_.get();
    auto& persistent = engine.Scenes().PersistentScene();
    if (!persistent.Find("DialogBox")) {
      persistent.CreateObject("DialogBox")->GetTransform().MakeRect();
      persistent.Find("DialogBox")->AddComponent<DialogBox>();
    }
    persistent.CreateObject("BackendManager")->AddComponent<BackendManager>();
    logins_ = BackendManager::onLoginEvent.Subscribe(
        [this](bool ok, LoginType type, bool isNew, const std::optional<backendsvc::BackendError>& error) {
          login_ = {login_.count + 1, ok, isNew, type, error ? error->code : 0};
        });
    setups_ =
        BackendManager::onBackendSetupCompleteEvent.Subscribe([this](bool ok) { setup_.push_back(ok); });
    harness_->Frames(1);
  }
  void StopDevice() {
    logins_.Reset();
    setups_.Reset();
    login_ = {};
    setup_.clear();
    services_.reset();  // first: its I/O thread posts to the engine's queue
    BackendManager::services = nullptr;
    harness_.reset();
  }

  BackendManager& Manager() { return *BackendManager::instance(); }

  // Frames on virtual time while the real network answers.
  bool Pump(const std::function<bool()>& until, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      harness_->Frames(1);
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }
  void LogIn() {
    Manager().Login(LoginType::Guest);
    ASSERT_TRUE(Pump([&] { return !setup_.empty() || (login_.count && !login_.success); }));
    ASSERT_TRUE(login_.success) << login_.errorCode;
    ASSERT_EQ(setup_, std::vector<bool>{true});
  }
  // The manager's write with its answer awaited.
  std::pair<bool, int> AwaitWrite(const std::function<void(BackendManager::WriteDone)>& start) {
    std::optional<std::pair<bool, int>> out;
    start([&](bool ok, const std::optional<backendsvc::BackendError>& e) { out = {ok, e ? e->code : 0}; });
    EXPECT_TRUE(Pump([&] { return out.has_value(); }));
    return out.value_or(std::pair{false, -100});
  }

  // What the server holds for a custom id, read by logging in beside the device. Logins are budgeted per
  // custom id (a burst of 60, then 20 a second): a caller polling it waits a tenth of a second between.
  json ServerPayload(const std::string& customId) {
    e2e::HttpSession http(server_->Port());
    auto [status, body] = http.Post("/api/login", {{"customId", customId}, {"createAccount", false}});
    EXPECT_EQ(status, 200) << body.dump();
    return status == 200 ? body["payload"] : json::object();
  }
  static std::string Record(const json& payload, const char* key) {
    return payload.value(json::json_pointer("/playerData/" + std::string(key) + "/value"), std::string());
  }
  // Another player made straight through the API: its id and ticket.
  std::pair<std::string, std::string> OtherPlayer(const std::string& customId, const std::string& name,
                                                  const std::string& avatar) {
    e2e::HttpSession http(server_->Port());
    auto [status, login] = http.Post("/api/login", {{"customId", customId}});
    EXPECT_EQ(status, 200);
    const std::string ticket = login["sessionTicket"];
    EXPECT_EQ(http.Post("/api/display-name/update", {{"displayName", name}}, ticket).first, 200);
    EXPECT_EQ(http.Post("/api/avatar-url/update", {{"avatarUrl", avatar}}, ticket).first, 200);
    return {login["playerId"], ticket};
  }

  fs::path dir_;
  bool online_ = true;
  std::unique_ptr<e2e::ServerProcess> server_;
  std::unique_ptr<engine::Harness> harness_;
  std::unique_ptr<OnlineServices> services_;
  engine::Subscription logins_, setups_;
  LoginSeen login_;
  std::vector<bool> setup_;
};

}  // namespace ruvo::backend_testing
