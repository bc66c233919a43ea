// The retention features driven by the remote configuration, against the real ruvo-server on 127.0.0.1:
// the redirect of a retired build, the cross-promotion with its picture from the server's house-ads
// folder (and only from there), and the share message's fallback on the stored copy.
#include <gmock/gmock.h>

#include "platform/engine/device.h"
#include "tests/frontend/intro_backend_fixture.h"
#include "ui/dialog_box.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::LKeys;

const std::string kPeboWindow = std::string(kIntroSafeArea) + "/PeboAdsWindow";

class IntroRetentionE2E : public IntroBackendE2E {
 protected:
  void SetUp() override {
    Game::didShowRateUsDialog = false;
    Game::showedPeboAds = false;
    IntroBackendE2E::SetUp();
    engine::Device::Current().OpenUrl("none");
    engine::Device::Current().SetClipboardText("");
  }
  void TearDown() override {
    Game::roomName.clear();
    IntroBackendE2E::TearDown();
  }
  // The promotion's data as the login would bring it.
  static std::string Promotion(bool show, const std::string& picture,
                               const std::string& address = "https://ruvo.example.org/more-games") {
    return nlohmann::json{{"showad", show}, {"picurlandroid", picture}, {"androidappurl", address}}.dump();
  }
  std::string ServerUrl() { return "http://127.0.0.1:" + std::to_string(server_->Port()); }
  // Time for a picture request (if one went out) to be answered and a window to come up: for the cases
  // that must show nothing.
  void SettleFetch() {
    Pump([] { return false; }, 0.6);
    harness.Advance(1.0);
  }
};

class IntroRedirectE2E : public IntroRetentionE2E {
 protected:
  IntroRedirectE2E() {
    titleDataJson = R"({"gameredirectconfig_v2020":
        {"android": {"suspended": true, "forceupdate": true, "targetapp": "org.ruvo.reborn"}}})";
  }
};

class IntroPromotionE2E : public IntroRetentionE2E {
 protected:
  IntroPromotionE2E() {
    titleDataJson = nlohmann::json{{"crosspromotiondata_v2020",
                                    nlohmann::json::parse(Promotion(true, "/ads/ruvo-promotion.svg"))}}
                        .dump();
  }
};

class IntroEmptyShareMessageE2E : public IntroRetentionE2E {
 protected:
  IntroEmptyShareMessageE2E() { titleDataJson = R"({"shareurl_v2020": {"message": ""}})"; }
};

// A forced redirect from the server's configuration comes with the end of the login and stays up after
// DOWNLOAD (which opens the target's store page) and after the back key.
TEST_F(IntroRedirectE2E, AForcedRedirectFromTheServerStaysAfterDownloadAndTheBackKey) {
  FreshProfile();
  RegisterOnServer("Nadia", 1);
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::UPDATEGAMETITLE));
  PressDialogOk();
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(),
            "https://store.example.org/store/apps/details?id=org.ruvo.reborn");
  EXPECT_TRUE(DialogBox::showingDialog()) << "DOWNLOAD keeps it";
  Back();
  harness.Advance(4.0);
  EXPECT_TRUE(DialogBox::showingDialog()) << "the back key cannot close it";
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::UPDATEGAMETITLE)) << "nor does another dialog replace it";
}

// Launch 7 after a successful setup with "showad" true and the server's picture: the promotion window
// opens once, its button opens the promoted address and closes it; launch 8 shows nothing.
TEST_F(IntroPromotionE2E, LaunchSevenShowsThePromotionOnceAndLaunchEightDoesNot) {
  FreshProfile();
  PlayerPreference::setLaunchCount(6);  // the menu's start counts this launch: the 7th
  RegisterOnServer("Nadia", 1);
  ASSERT_EQ(PlayerPreference::launchCount(), 7);
  EXPECT_FALSE(Shown(kPeboWindow)) << "not before three seconds";
  ASSERT_TRUE(Pump([&] { return Shown(kPeboWindow); }, 10));
  auto& menu = *Menu();
  const auto* banner = menu._adBannerImage.Get();
  ASSERT_TRUE(banner && banner->sprite) << "the server's picture is drawn";
  EXPECT_EQ(banner->sprite->width, IntroScreenUIController::kPromotionPictureWidth);
  harness.Advance(1.0);
  Click(kPeboWindow + "/CheckOutButton");
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "https://ruvo.example.org/more-games");
  EXPECT_FALSE(Shown(kPeboWindow));

  // Once per run; and a later launch that is not a 7th shows nothing.
  menu.CheckForPeboAds();
  SettleFetch();
  EXPECT_FALSE(Shown(kPeboWindow)) << "once per run";
  for (int launch : {8, 1, 0}) {
    SCOPED_TRACE(launch);
    Game::showedPeboAds = false;
    PlayerPreference::setLaunchCount(launch);
    menu.CheckForPeboAds();
    SettleFetch();
    EXPECT_FALSE(Shown(kPeboWindow));
    EXPECT_FALSE(Game::showedPeboAds);
  }
}

// Only a picture of the server's own house-ads folder is fetched; any other address, a switched-off or
// unreadable promotion, a promoted address that is not a web page, or no network: nothing shows, and
// no dialog either.
TEST_F(IntroRetentionE2E, APromotionThatCannotBeShownShowsNothing) {
  FreshProfile();
  RegisterOnServer("Nadia", 1);
  auto& menu = *Menu();
  auto* manager = BackendManager::instance();
  ASSERT_NE(manager, nullptr);
  struct Case {
    std::string data;
    bool online;
    bool shown;
  };
  const Case cases[] = {
      {Promotion(true, "http://203.0.113.7/ads/ruvo-promotion.svg"), true, false},
      {Promotion(true, ServerUrl() + "5/ads/ruvo-promotion.svg"), true, false},
      {Promotion(true, "/ads/../title-data.json"), true, false},
      {Promotion(true, "/ads/%2e%2e/title-data.svg"), true, false},
      {Promotion(true, "/avatars/ruvo-promotion.svg"), true, false},
      {Promotion(true, "/ads/house-ads.json"), true, false},
      {Promotion(true, "/ads/missing.svg"), true, false},
      {Promotion(false, "/ads/ruvo-promotion.svg"), true, false},
      {Promotion(true, "/ads/ruvo-promotion.svg", "file:///etc/passwd"), true, false},
      {Promotion(true, "/ads/ruvo-promotion.svg", "javascript:alert(1)"), true, false},
      {Promotion(true, "/ads/ruvo-promotion.svg", ""), true, false},
      {"", true, false},
      {"{not json", true, false},
      {R"({"showad": "yes"})", true, false},
      {Promotion(true, "/ads/ruvo-promotion.svg"), false, false},
      // The same picture by the server's full address, then by its path: shown.
      {Promotion(true, ServerUrl() + "/ads/ruvo-promotion.svg"), true, true},
      {Promotion(true, "/ads/ruvo-promotion.svg"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data + (c.online ? "" : ", offline"));
    manager->crossPromotionDataJSON = c.data;
    Game::showedPeboAds = false;
    PlayerPreference::setLaunchCount(14);
    network = c.online;
    const int before = dialogs;
    menu.CheckForPeboAds();
    if (c.shown) {
      EXPECT_TRUE(Pump([&] { return Shown(kPeboWindow); }, 10));
    } else {
      SettleFetch();
      EXPECT_FALSE(Shown(kPeboWindow));
    }
    EXPECT_EQ(dialogs, before) << "the automatic check says nothing";
    network = true;
    if (Shown(kPeboWindow)) {
      menu.HideWindow(UIWindows::PeboAdsWindow);
      harness.Advance(0.8);
    }
  }
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "none") << "nothing opened without a tap";
}

// The room code's share text with no share message from the backend takes the stored copy (an empty
// remote message does not wipe it).
TEST_F(IntroEmptyShareMessageE2E, SharingARoomCodeWithAnEmptyBackendMessageUsesTheStoredOne) {
  FreshProfile();
  PlayerPreference::setShareUrlAvailablePlatformsMessage("Ask me for the download link.");
  RegisterOnServer("Nadia", 1);
  ASSERT_TRUE(MenuBackend::Current().loggedInToCurrentSession());
  EXPECT_EQ(MenuBackend::Current().shareMessage(), "");
  Game::roomName = "5173";
  Menu()->SharePrivateRoomCode();
  EXPECT_EQ(engine::Device::Current().ClipboardText(),
            "Hey!\nI want to play Ruvo with you!\n Please download and install the game.\nAsk me for the "
            "download link.\nAfter installing the game, tap on Play with Friends button and tap Join button "
            "and enter this Room code: 5173\n\nThanks.");
  EXPECT_EQ(PlayerPreference::shareUrlAvailablePlatformsMessage(), "Ask me for the download link.");
}

}  // namespace
}  // namespace ruvo::testing
