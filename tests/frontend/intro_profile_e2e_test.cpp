// The main menu's profile window, profile editor, logging out, the news window and a stake above the
// balance, against the real ruvo-server program on 127.0.0.1: what the player sees and what the server
// keeps. A name or avatar the menu refuses reaches neither the device nor the account.
#include <gmock/gmock.h>

#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "tests/frontend/intro_backend_fixture.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::LKeys;

const std::string kProfileWindow = std::string(kIntroSafeArea) + "/ProfileWindow";
const std::string kEditor = std::string(kIntroSafeArea) + "/UpdateProfileWindow";
const std::string kNewsWindow = std::string(kIntroSafeArea) + "/TitleNewsWindow";

class IntroProfileE2E : public IntroBackendE2E {
 protected:
  void OpenProfile() {
    Click(kMainMenu + "/Header/ProfileButton");
    ASSERT_TRUE(Shown(kProfileWindow)) << lastTitle << " | " << lastBody;
  }
  void OpenEditor() {
    if (!Shown(kEditor)) {
      if (!Shown(kProfileWindow)) OpenProfile();
      Click(kProfileWindow + "/UpdateProfileButton");
      harness.Advance(1.2);  // the avatar row's scroll
    }
    ASSERT_TRUE(Shown(kEditor));
  }
  static std::string Text(const engine::Handle<canvas::Text>& label) {
    return label ? label->GetText() : std::string("<none>");
  }
};

TEST_F(IntroProfileE2E, TheProfileWindowShowsTheAccountAndCopiesItsId) {
  RegisterOnServer("Rosa", 2);
  PlayerProfile::setPlayerXP(70);
  OpenProfile();
  auto& menu = *Menu();
  const std::string id = PlayerProfile::backendID();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(ServerAccount().playerId, id);
  EXPECT_EQ(Text(menu._profileWindowPlayerNameLabel), "Rosa");
  EXPECT_EQ(Text(menu._profileWindowPlayerCoinsLabel), "1000") << "the server's balance";
  EXPECT_EQ(Text(menu._profileWindowGamePlayedStatsLabel), "0");
  EXPECT_EQ(Text(menu._profileWindowPlayerGamesWonLabel), "0");
  EXPECT_EQ(Text(menu._accountIDLabel), Game::GetLocTxt(LKeys::PROFILEID) + ": " + id);
  EXPECT_EQ(Text(menu._profileWindowPlayerLevelLabel), Game::GetLocTxt(LKeys::LEVEL) + ": 1\nXP: 70/125");
  EXPECT_TRUE(menu._profileWindowPlayerProfileSprite->sprite) << "the chosen avatar";
  EXPECT_FALSE(Shown(kProfileWindow + "/Avatar/Loader")) << "hidden once the picture is there";
  harness.Advance(1.6);
  EXPECT_NEAR(menu._profileWindowProfileLevelSlider->value(), (70.0f - 50) / (125 - 50), 0.02f)
      << "level 1: 50 to 125";

  Click(kProfileWindow + "/AccountID");
  EXPECT_EQ(engine::Device::Current().ClipboardText(), id);
  ASSERT_TRUE(Shown(kProfileWindow + "/CopiedHint"));
  const float shownAlpha = menu._accountIDCopiedHintText->color.a;
  harness.Advance(0.5);
  EXPECT_LT(menu._accountIDCopiedHintText->color.a, shownAlpha) << "the hint fades out over a second";
  EXPECT_LT(menu._accountIDCopiedHintText->color.a, 0.05f);

  // The back key closes the window.
  Back();
  EXPECT_FALSE(Shown(kProfileWindow));
}

struct EditCase {
  const char* what;
  std::string typed;
  int tapAvatar;               // -1: none
  std::optional<LKeys> error;  // nothing: taken
  const char* name;            // the name on the device and the server afterwards
  int avatar;                  // the avatar on the device and the server afterwards
};

TEST_F(IntroProfileE2E, TheEditorStoresAGoodNameAndAvatarOnTheServerAndRefusesBadOnes) {
  RegisterOnServer("Rosa", 2);
  const EditCase cases[] = {
      {"control characters are dropped", "Ze\x07ta\x1b  Moon\x7f", -1, std::nullopt, "Zeta Moon", 2},
      {"only spaces", "       ", -1, LKeys::PLAYERNAMEERROR, "Zeta Moon", 2},
      {"a bad word", "fuck", -1, LKeys::BADWORDINNAME, "Zeta Moon", 2},
      {"two letters keep the new avatar", "Al", 3, LKeys::PLAYERNAMEERROR, "Zeta Moon", 3},
      {"1,000 characters stop at the field's 16", std::string(1000, 'x'), -1, std::nullopt,
       "xxxxxxxxxxxxxxxx", 3},
      {"a new name and avatar", "Nova Star", 1, std::nullopt, "Nova Star", 1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenEditor();
    if (c.tapAvatar >= 0) Click(kEditor + "/AvatarScrollView/Content/Avatar" + std::to_string(c.tapAvatar));
    Type(kEditor + "/NameField", c.typed);
    const int before = dialogs;
    Click(kEditor + "/SubmitButton");
    if (c.error) {
      ASSERT_EQ(dialogs, before + 1);
      EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::ALERT));
      EXPECT_EQ(lastBody, Game::GetLocTxt(*c.error));
      PressDialogOk();
      EXPECT_TRUE(Shown(kEditor)) << "the editor stays for another try";
    } else {
      ASSERT_TRUE(Pump([&] { return Shown(kProfileWindow) && !Game::tweeningUI; }))
          << lastTitle << " | " << lastBody;
      EXPECT_EQ(dialogs, before) << lastBody;
      EXPECT_EQ(Text(Menu()->_profileWindowPlayerNameLabel), c.name) << "the window shows the new values";
    }
    EXPECT_EQ(PlayerProfile::playerName(), c.name);
    EXPECT_EQ(PlayerProfile::guestAvatarIndex(), c.avatar);
    const auto account = ServerAccount();
    EXPECT_EQ(account.displayName, c.name);
    EXPECT_EQ(account.avatarUrl, std::to_string(c.avatar));
  }
  // A name longer than the server keeps (a text that did not come through the field) is refused here.
  OpenEditor();
  const int before = dialogs;
  Menu()->UpdateProfile(std::string(1000, 'y'));
  ASSERT_EQ(dialogs, before + 1);
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::PLAYERNAMEERROR));
  PressDialogOk();
  EXPECT_EQ(PlayerProfile::playerName(), "Nova Star");
  EXPECT_EQ(ServerAccount().displayName, "Nova Star");

  // Another tile tapped and the back key: the avatar stays as it was, here and on the server.
  Click(kEditor + "/AvatarScrollView/Content/Avatar4");
  EXPECT_EQ(Menu()->updateGuestAvatars[4]->bgSprite->color,
            Menu()->_guestAvatarSelectedColor->currentStyle()->color);
  Back();
  EXPECT_FALSE(Shown(kEditor));
  EXPECT_TRUE(Shown(kProfileWindow));
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 1);
  EXPECT_EQ(ServerAccount().avatarUrl, "1");
  EXPECT_EQ(Menu()->mainMenuProfileNameLabel->GetText(), "Nova S") << "the header follows the name";
}

TEST_F(IntroProfileE2E, LoggingOutAsksAgainForNameAndAvatarAndTheNewOnesReachTheSameAccount) {
  RegisterOnServer("Rosa", 2);
  const std::string id = PlayerProfile::backendID();
  OpenProfile();
  Click(kProfileWindow + "/LogoutButton");
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::AREYOUSURETOLOGOUT));
  PressDialogOk();  // LOGOUT
  harness.Advance(1.5);
  EXPECT_FALSE(PlayerPreference::isLoggedIn());
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), -1);
  EXPECT_TRUE(PlayerPreference::defaultLangSelected()) << "the language choice is kept";
  EXPECT_EQ(Game::uiScreen, int(UIScreens::LoginScreen));
  ASSERT_TRUE(Shown(kGuestWindow)) << "a language was chosen, so the guest window comes at once";
  EXPECT_EQ(Menu()->_guestNameInputField->GetText(), "");
  for (const auto& tile : Menu()->guestAvatars)
    EXPECT_EQ(tile->bgSprite->color, Menu()->_guestAvatarDeselectedColor->currentStyle()->color);

  // Registering again: the device's guest id names the same account, which takes the new name and face.
  harness.Advance(1.2);
  Click(kGuestWindow + "/AvatarScrollView/Content/Avatar4");
  Type(kGuestWindow + "/NameField", "Nova");
  Click(kGuestWindow + "/SubmitButton");
  ASSERT_TRUE(Pump([&] { return OnMainMenu(); })) << lastTitle << " | " << lastBody;
  EXPECT_EQ(PlayerProfile::backendID(), id);
  EXPECT_TRUE(Pump([&] { return PlayerProfile::playerName() == "Nova"; })) << PlayerProfile::playerName();
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 4);
  const auto account = ServerAccount();
  EXPECT_EQ(account.displayName, "Nova");
  EXPECT_EQ(account.avatarUrl, "4");
  EXPECT_TRUE(PlayerPreference::isLoggedIn());
}

// A reinstall: the device keeps only its guest id, the account's key, and every other preference is gone.
// The menu starts as on a first run (language, avatar, name), and the login brings the coins, the level
// and the game counters back from the account; the name and avatar just chosen are written to it.
TEST_F(IntroProfileE2E, AReinstallBringsTheAccountsCoinsLevelAndCountersBackThroughTheMenu) {
  RegisterOnServer("Rosa", 2);
  const std::string id = PlayerProfile::backendID();
  PlayerProfile::AddCoins(400);
  PlayerProfile::setPlayerXP(150);  // level 2
  PlayerProfile::setGamesPlayed(4);
  PlayerProfile::setGamesWon(3);
  ASSERT_EQ(ServerAccount().playerId, id);  // waits until every write above is answered
  const std::string guestId = PlayerPreference::store().GetString(OnlineServices::kGuestIdKey);
  ASSERT_FALSE(guestId.empty());

  // Uninstalled: the menu, the backend manager and the services' login go; the preferences are wiped.
  engine->Scenes().LoadScene(Game::MACTITLESCENE);
  harness.Frames(2);
  engine::Destroy(engine->Scenes().PersistentScene().Find("BackendManager"));
  harness.Frames(2);
  ASSERT_EQ(BackendManager::instance(), nullptr);
  services_.reset();
  FreshProfile();
  PlayerPreference::store().SetString(OnlineServices::kGuestIdKey, guestId);
  services_ =
      std::make_unique<OnlineServices>("127.0.0.1:" + std::to_string(server_->Port()), engine->Dispatch());
  BackendManager::services = services_.get();
  ASSERT_EQ(PlayerProfile::totalCoins(), 1000) << "a fresh install's coins";

  RegisterOnServer("Rosa", 4);
  auto& menu = *Menu();
  EXPECT_EQ(PlayerProfile::backendID(), id) << "the same account";
  EXPECT_TRUE(Pump([&] {
    harness.Advance(0.2);  // the header counts up to the balance
    return menu.mainMenuCoinsLabel->GetText() == "1400";
  })) << menu.mainMenuCoinsLabel->GetText();
  EXPECT_EQ(menu.mainMenuLevelLabel->GetText(), Game::GetLocTxt(LKeys::LEVEL) + " 2");
  OpenProfile();
  EXPECT_EQ(Text(menu._profileWindowPlayerCoinsLabel), "1400");
  EXPECT_EQ(Text(menu._profileWindowGamePlayedStatsLabel), "4");
  EXPECT_EQ(Text(menu._profileWindowPlayerGamesWonLabel), "3");
  EXPECT_EQ(PlayerPreference::coins(), 1400) << "kept on the device again";
  const auto account = ServerAccount();
  EXPECT_EQ(account.displayName, "Rosa");
  EXPECT_EQ(account.avatarUrl, "4") << "the avatar chosen on the new install";
}

TEST_F(IntroProfileE2E, ARegisteredNameReachesTheAccountCleanedAndCutByTheField) {
  // Control characters and runs of spaces go before the account is made; the field keeps 16 characters
  // ("Zeta", three spaces, "Moon of t").
  RegisterOnServer("\x01Ze\x07ta  \x1b Moon\x7f of the northern hills", 2);
  EXPECT_EQ(PlayerProfile::playerName(), "Zeta Moon of t");
  EXPECT_EQ(ServerAccount().displayName, "Zeta Moon of t");
}

TEST_F(IntroProfileE2E, ANameTheServerDidNotStoreStaysOffTheDevice) {
  RegisterOnServer("Rosa", 2);
  OpenEditor();
  server_->KillHard();
  Type(kEditor + "/NameField", "Nova");
  const int before = dialogs;
  Click(kEditor + "/SubmitButton");
  EXPECT_TRUE(DialogBox::showingLoadingScreen()) << "PLEASEWAIT while the backend answers";
  ASSERT_TRUE(Pump([&] { return dialogs > before; }, 30)) << "the write's retries end";
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::SOMETHINGWENTWRONG));
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  EXPECT_EQ(PlayerProfile::playerName(), "Rosa");
  EXPECT_EQ(Menu()->mainMenuProfileNameLabel->GetText(), "Rosa");
  PressDialogOk();
  EXPECT_TRUE(Shown(kEditor)) << "the editor stays for another try";
}

class IntroNewsE2E : public IntroProfileE2E {
 protected:
  IntroNewsE2E() {
    serverConfig = R"({"backend": {"title_check_ms": 50}})";
    newsJson = R"([{"newsId": "w1", "title": "Cards of winter", "body": "Four new tables open this week.",
                   "timestamp": "2026-12-20T10:00:00Z"}])";
  }
};

TEST_F(IntroNewsE2E, TheNewsWindowShowsTheServersNewestItemOrSaysThereIsNone) {
  RegisterOnServer("Rosa", 2);
  auto& menu = *Menu();
  Click(kMainMenu + "/Corner/NewsButton");
  ASSERT_TRUE(Pump([&] { return Text(menu._titleNewsTitleText) == "Cards of winter"; }))
      << Text(menu._titleNewsTitleText) << " | " << lastBody;
  EXPECT_EQ(Text(menu._titleNewsBodyText), "Four new tables open this week.");
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  EXPECT_TRUE(Shown(kNewsWindow));
  Back();
  EXPECT_FALSE(Shown(kNewsWindow));

  // The operator empties the news: the window says so and closes with the dialog.
  std::ofstream(dir_ / "data" / "news.json") << "[]";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the server looks at its files every 50 ms
  const int before = dialogs;
  Click(kMainMenu + "/Corner/NewsButton");
  ASSERT_TRUE(Pump([&] { return dialogs > before; }));
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::NONEWS));
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  EXPECT_EQ(Text(menu._titleNewsTitleText), "");
  PressDialogOk();
  harness.Advance(1.0);  // the dialog fades, then the window leaves
  EXPECT_FALSE(Shown(kNewsWindow));
}

class IntroStakeE2E : public IntroProfileE2E {
 protected:
  IntroStakeE2E() { serverConfig = R"({"backend": {"starting_coins": 300}})"; }
};

TEST_F(IntroStakeE2E, AStakeAboveTheServersBalanceShowsThePromptAndTakesNothing) {
  RegisterOnServer("Rosa", 2);
  ASSERT_EQ(PlayerProfile::totalCoins(), 300);
  Click(kMainMenu + "/Menu/PlayOnlineButton");
  ASSERT_TRUE(Shown(kBetWindow));
  Click(kBetWindow + "/Stakes/Option500");
  const int before = dialogs;
  Click(kBetWindow + "/PlayButton");
  harness.Advance(0.5);
  ASSERT_EQ(dialogs, before + 1);
  EXPECT_THAT(lastBody, ::testing::HasSubstr(Game::GetLocTxt(LKeys::NOTENOUGHCOINS)));
  EXPECT_THAT(lastBody, ::testing::HasSubstr(" <size=30>500</size>."));
  EXPECT_FALSE(TableLoaded());
  PressDialogOk();
  EXPECT_EQ(PlayerProfile::totalCoins(), 300);
  // The balance the server keeps is untouched: a fresh login reads it back.
  std::optional<int> balance;
  services_->LogIn([&](const backendsvc::BackendResult& r) {
    EXPECT_TRUE(r.ok);
    balance = r.data.value("/payload/currency/CN"_json_pointer, -1);
  });
  ASSERT_TRUE(Pump([&] { return balance.has_value(); }));
  EXPECT_EQ(*balance, 300);
}

}  // namespace
}  // namespace ruvo::testing
