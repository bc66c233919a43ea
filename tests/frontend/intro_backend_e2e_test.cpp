// The main menu against the real ruvo-server program on 127.0.0.1, through the game's backend manager: a
// fresh device registers as a guest and reaches the main menu logged in, with the server's balance in
// the header and the online buttons open; coming back to the menu in the same run (as from a table)
// goes straight to the main menu. The clock is virtual; the network answers in real time.
#include <gmock/gmock.h>

#include "tests/frontend/intro_backend_fixture.h"

namespace ruvo::testing {
namespace {

TEST_F(IntroBackendE2E, AGuestRegistersLogsInAndTheMenuOpensOnlinePlay) {
  auto& menu = LoadMenu();
  ASSERT_EQ(Game::uiScreen, int(UIScreens::LoginScreen));
  Click(kLanguageButtons + "/English");
  harness.Advance(1.2);
  Click(kGuestWindow + "/AvatarScrollView/Content/Avatar2");
  Type(kGuestWindow + "/NameField", " Rosa  Maria ");
  Click(kGuestWindow + "/SubmitButton");
  ASSERT_TRUE(Pump([&] { return OnMainMenu(); }))
      << "the login's setup leads to the main menu; screen " << Game::uiScreen << ", last dialog "
      << lastTitle << " | " << lastBody << ", logged in " << PlayerPreference::isLoggedIn();
  // As in RegisterOnServer: the main menu counts as shown while its entry still runs, and a tap before the
  // entry ends is dropped.
  harness.Advance(1.0);
  auto* manager = BackendManager::instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->loggedInToCurrentSession);
  EXPECT_TRUE(MenuBackend::Current().loggedInToCurrentSession());
  EXPECT_TRUE(MenuBackend::Current().isNewAccount());
  EXPECT_TRUE(PlayerPreference::isLoggedIn());
  EXPECT_EQ(PlayerPreference::loginType(), "Guest");
  EXPECT_EQ(PlayerProfile::playerName(), "Rosa Maria");
  EXPECT_EQ(menu.mainMenuProfileNameLabel->GetText(), "Rosa M");
  EXPECT_EQ(menu.mainMenuCoinsLabel->GetText(), std::to_string(PlayerProfile::totalCoins()));
  EXPECT_TRUE(PlayerProfile::hasCurrency()) << "the balance is the server's";

  // Online play is open now: the bet window comes instead of NOTLOGGEDINMESSAGE.
  const int before = dialogs;
  Click(kMainMenu + "/Menu/PlayOnlineButton");
  EXPECT_EQ(dialogs, before) << lastBody;
  EXPECT_TRUE(Shown(kBetWindow));
  Back();

  // Back in the menu scene during the same run: straight to the main menu, no splash.
  engine->Scenes().LoadScene(Game::INTROSCENENAME);
  harness.Frames(2);
  EXPECT_NE(Game::uiScreen, int(UIScreens::SplashScreen));
  ASSERT_TRUE(Pump([&] { return OnMainMenu(); }));
  EXPECT_EQ(Menu()->mainMenuProfileNameLabel->GetText(), "Rosa M");
  EXPECT_FALSE(Shown(kGuestWindow));
}

}  // namespace
}  // namespace ruvo::testing
