// The main menu against the real ruvo-server program on 127.0.0.1 (one per test, in its own directory),
// through the game's backend manager: a headless client on virtual time whose network answers in real
// time. `serverConfig`, `newsJson` and `titleDataJson` (the remote configuration) may be set before SetUp.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../e2e/backend_crash/server_process.h"
#include "backend/backend_manager.h"
#include "net/online_services.h"
#include "tests/frontend/intro_fixture.h"

namespace ruvo::testing {

namespace fs = std::filesystem;

class IntroBackendE2E : public IntroFixture {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-intro-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "server.json") << serverConfig;
    if (!newsJson.empty()) std::ofstream(dir_ / "data" / "news.json") << newsJson;
    if (!titleDataJson.empty()) std::ofstream(dir_ / "data" / "title-data.json") << titleDataJson;
    server_ = std::make_unique<e2e::ServerProcess>(dir_ / "data", dir_ / "server.json");
    ASSERT_TRUE(server_->Running());
    IntroFixture::SetUp();
    services_ =
        std::make_unique<OnlineServices>("127.0.0.1:" + std::to_string(server_->Port()), engine->Dispatch());
    BackendManager::services = services_.get();
  }
  void TearDown() override {
    services_.reset();  // first: its I/O thread posts to the engine's queue
    BackendManager::services = nullptr;
    IntroFixture::TearDown();
    server_.reset();
    fs::remove_all(dir_);
  }
  // Frames on virtual time while the real network answers.
  bool Pump(const std::function<bool()>& until, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      harness.Frames(2);
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }
  bool OnMainMenu() {
    auto* top = UIGame::activeScreen.Get();
    return !Game::tweeningUI && top && top->screenName == UIScreens::MainMenuScreen;
  }

  // From a fresh profile: English, the avatar tile, the name, on to the main menu logged in.
  void RegisterOnServer(const std::string& name, int avatar) {
    LoadMenu();
    ASSERT_EQ(Game::uiScreen, int(UIScreens::LoginScreen));
    Click(kLanguageButtons + "/English");
    harness.Advance(1.2);
    Click(kGuestWindow + "/AvatarScrollView/Content/Avatar" + std::to_string(avatar));
    Type(kGuestWindow + "/NameField", name);
    Click(kGuestWindow + "/SubmitButton");
    ASSERT_TRUE(Pump([&] { return OnMainMenu(); })) << "last dialog " << lastTitle << " | " << lastBody;
    // The menu clears the transition flag as it begins to show the main menu, while the splash is still
    // leaving; a tap before the entry ends would be dropped.
    harness.Advance(1.0);
  }
  // The account as the server keeps it.
  ZelkUiFramework::AccountInfo ServerAccount() {
    auto* manager = BackendManager::instance();
    EXPECT_NE(manager, nullptr);
    if (!manager) return {};
    // Every write sent before is answered first, so the answer shows them.
    EXPECT_TRUE(Pump([&] { return !manager->hasUnansweredWrites(); }));
    std::optional<ZelkUiFramework::AccountInfo> info;
    manager->GetPlayerAccountInfo(PlayerProfile::backendID(),
                                  [&](bool found, const ZelkUiFramework::AccountInfo& i) {
                                    EXPECT_TRUE(found);
                                    info = i;
                                  });
    EXPECT_TRUE(Pump([&] { return info.has_value(); }));
    return info.value_or(ZelkUiFramework::AccountInfo{});
  }

  std::string serverConfig = "{}";
  std::string newsJson;
  std::string titleDataJson;
  fs::path dir_;
  std::unique_ptr<e2e::ServerProcess> server_;
  std::unique_ptr<OnlineServices> services_;
};

}  // namespace ruvo::testing
