// The main menu's social flows against the real ruvo-server program on 127.0.0.1: the menu client runs
// in this process on virtual time (taps through the pointer router), and the other players are real
// clients of the same server (the backend over HTTP, the chat service over its WebSocket) driven by the
// test. Friend requests both ways, refused requests, presence, invitations whose sender is checked, the
// challenge that opens a private table, and the leaderboard's tabs.
#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../e2e/backend_crash/server_process.h"
#include "app/online_setup.h"
#include "backend/backend_manager.h"
#include "frontend/ui_achievements_panel.h"
#include "frontend/ui_social_panels.h"
#include "net/online_services.h"
#include "net/presence_messages.h"
#include "net/room_network_manager.h"
#include "platform/backendsvc/backend_client.h"
#include "platform/chat/chat_client.h"
#include "tests/frontend/intro_fixture.h"

namespace ruvo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ZelkUiFramework::LKeys;

inline const std::string kFriendsWindow = std::string(kIntroSafeArea) + "/FriendsWindow";
inline const std::string kAddFriendWindow = std::string(kIntroSafeArea) + "/AddFriendWindow";
inline const std::string kAchievementsWindow = std::string(kIntroSafeArea) + "/AchievementsWindow";
inline const std::string kLeaderboardWindow = std::string(kIntroSafeArea) + "/LeaderboardWindow";
// The two notification paths end at the Panel child, the part that is shown and hidden; the
// UIRequestNotification component sits on its parent.
inline const std::string kFriendPanel = std::string(kIntroSafeArea) + "/FriendRequestNotification/Panel";
inline const std::string kGamePanel = std::string(kIntroSafeArea) + "/GameRequestNotification/Panel";

// Another player: a guest account on the server and a chat connection, on a queue of its own.
class Peer {
 public:
  // Blocks until the account is ready. Both requests answer through `queue_`, so each is followed
  // by a Wait that drains it until `done` is set; the lambdas capture locals by reference and rely
  // on that wait. The display name comes second because it belongs to the account that the login
  // opens.
  Peer(uint16_t port, const std::string& customId, const std::string& name) : port_(port) {
    backend_ =
        std::make_unique<backendsvc::BackendClient>("http://127.0.0.1:" + std::to_string(port), queue_);
    bool done = false;
    backend_->LoginWithCustomId(customId, true, [&](const backendsvc::BackendResult& r) {
      EXPECT_TRUE(r.ok) << r.error.errorMessage;
      // The session ticket is kept for Connect, which presents it to the chat service together
      // with the fixed application name.
      if (r.ok && r.data.is_object()) ticket_ = r.data.value("sessionTicket", "");
      id_ = backend_->PlayerId();
      done = true;
    });
    Wait([&] { return done; });
    done = false;
    backend_->UpdateDisplayName(name, [&](const backendsvc::BackendResult&) { done = true; });
    Wait([&] { return done; });
  }
  ~Peer() {
    // The chat connection closes before the backend client goes, while the queue that both of them
    // use still exists.
    chat_.reset();
    backend_.reset();
  }
  const std::string& Id() const { return id_; }
  // Connects to the chat service (the status is online from the welcome on).
  void Connect() {
    chat::ChatListener l;
    l.onConnected = [this] { connected_ = true; };
    l.onDisconnected = [this](const std::string&) { connected_ = false; };
    // Messages carrying the peer's own id as sender are skipped. The tests compare `heard.size()`
    // and `heard[0]` exactly, so a copy of something the peer sent itself would upset them.
    l.onPrivateMessage = [this](const std::string& sender, const std::string&, const std::string& message) {
      if (sender != id_) heard.push_back(message);
    };
    chat_ = std::make_unique<chat::ChatClient>(queue_, std::move(l));
    chat_->Connect("127.0.0.1", port_, "ruvo-chat", ticket_);
    Wait([this] { return connected_; });
  }
  // Destroying the client ends the connection, which the friends of this player see as going
  // offline. A later Connect builds a new client with the same ticket.
  void Disconnect() { chat_.reset(); }
  void Send(const std::string& to, const std::string& message) { chat_->SendPrivateMessage(to, message); }
  // Goes through the player data under the key "gamesWon", as text. The leaderboard test expects
  // this number back as the score.
  void SetGamesWon(int won) {
    bool done = false;
    backend_->UpdatePlayerData({{"gamesWon", std::to_string(won)}}, true,
                               [&](const backendsvc::BackendResult&) { done = true; });
    Wait([&] { return done; });
  }
  std::vector<std::string> Friends() {
    std::vector<std::string> ids;
    bool done = false;
    backend_->GetFriends([&](const backendsvc::BackendResult& r) {
      if (r.ok)
        for (const auto& f : backendsvc::ParseFriends(r.data))
          ids.push_back(f.playerId);
      done = true;
    });
    Wait([&] { return done; });
    return ids;
  }
  void Drain() { queue_.Drain(); }
  // Measured on the real clock, since a real server answers. It drains this peer's queue and runs
  // no menu frames, so it suits answers from the server alone; whatever depends on the menu's
  // reaction needs the fixture's Pump. The condition is tried once more after the deadline, for an
  // answer that came during the last sleep.
  bool Wait(const std::function<bool()>& until, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      queue_.Drain();
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }

  std::vector<std::string> heard;  // private messages from others

 private:
  uint16_t port_;
  // Declared before the two clients that post to it, so that it is destroyed after them.
  engine::DispatchQueue queue_;
  std::unique_ptr<backendsvc::BackendClient> backend_;
  std::unique_ptr<chat::ChatClient> chat_;
  std::string id_, ticket_;
  bool connected_ = false;
};

class IntroSocialE2E : public IntroFixture {
 protected:
  // The server must be listening before the services are installed, because its port goes into
  // their address. Process id and test name make the directory unique, so test programs running
  // side by side do not share a database, and each test starts with no accounts.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-social-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    // An empty JSON object: the server runs on its default settings.
    std::ofstream(dir_ / "server.json") << "{}";
    server_ = std::make_unique<e2e::ServerProcess>(dir_ / "data", dir_ / "server.json");
    ASSERT_TRUE(server_->Running());
    IntroFixture::SetUp();
    FreshProfile();
    // As the application does: the services for the backend manager and the room manager.
    services_ = app::InstallOnline(*engine, "127.0.0.1:" + std::to_string(server_->Port()));
    // Placed after the installation, so that the fixture's `network` flag is what decides about
    // connectivity in these tests.
    Game::connectivityProbe = [this] { return network; };
  }
  // Takes things down from the outside in: the peers, the menu's chat connection, two frames for
  // what is still queued, the services, the engine side, and the server once no client is left.
  // The directory goes last, when the server no longer has files open in it.
  void TearDown() override {
    peers_.clear();
    if (auto* rooms = RoomNetworkManager::instance()) rooms->DisconnectChat();
    harness.Frames(2);
    services_.reset();
    // These are static raw pointers to objects that the reset above has destroyed; left set, they
    // would dangle into the next test.
    RoomNetworkManager::services = nullptr;
    BackendManager::services = nullptr;
    IntroFixture::TearDown();
    server_.reset();
    fs::remove_all(dir_);
  }
  // The custom id is derived from the name, so two peers in one test need different names. The
  // returned reference stays valid when more peers are added, because the vector holds pointers
  // and the Peer itself does not move.
  Peer& AddPeer(const std::string& name) {
    peers_.push_back(std::make_unique<Peer>(server_->Port(), "peer-" + name, name));
    return *peers_.back();
  }
  // Frames on virtual time while the real network answers; the peers' queues drain meanwhile.
  bool Pump(const std::function<bool()>& until, double seconds = 10) {
    // Two clocks meet here. The limit counts real seconds, while each round moves virtual time by
    // two frames and then sleeps 2 ms for the network. How much virtual time has passed afterwards
    // depends on the server's speed, so steps that check an animation's timing use harness.Advance
    // instead.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      harness.Frames(2);
      for (auto& p : peers_)
        p->Drain();
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }
  // Registers the menu's player and waits until its chat connection is on the friends channel.
  void Register(const std::string& name) {
    LoadMenu();
    Click(kLanguageButtons + "/English");
    harness.Advance(1.2);  // the avatar row's scroll
    Click(kGuestWindow + "/AvatarScrollView/Content/Avatar1");
    Type(kGuestWindow + "/NameField", name);
    Click(kGuestWindow + "/SubmitButton");
    // Arriving on the main menu is not enough: taps are dropped while a transition runs, hence the
    // check of `tweeningUI` as well.
    ASSERT_TRUE(Pump([] {
      auto* top = UIGame::activeScreen.Get();
      return !Game::tweeningUI && top && top->screenName == UIScreens::MainMenuScreen;
    })) << "registered";
    // The splash's exit ends before the menu's entry begins: let the entry run to its end.
    harness.Advance(1.0);
    ASSERT_FALSE(Game::tweeningUI);
    ASSERT_TRUE(Pump([] {
      // Friend requests, presence and invitations reach the menu through this connection, so a
      // peer that sends earlier might not be heard. The null checks matter because the manager and
      // its client appear some time after the login.
      auto* rooms = RoomNetworkManager::instance();
      return rooms && rooms->chatClient() &&
             rooms->chatClient()->Subscribed(RoomNetworkManager::FriendsChannel());
    })) << "the chat service is joined once the backend's setup is complete";
  }
  // Tolerates a missing object or label and compares the whole text, so it can serve as a Pump
  // condition from before the panel first appears.
  bool PanelShows(const std::string& panel, const std::string& text) {
    auto* o = FindObject(*engine, panel + "/Status");
    auto* label = o ? o->GetComponentInChildren<canvas::Text>() : nullptr;
    return Shown(panel) && label && label->GetText() == text;
  }
  // Asks the server anew at each call and pumps frames until the answer is in. A failed request
  // gives an empty list as well, so the tests that expect a friend call it repeatedly inside a
  // Pump until the list has an entry.
  std::vector<std::string> MenuFriends() {
    std::vector<std::string> ids;
    bool done = false;
    BackendManager::instance()->GetFriendsList([&](bool ok, const auto& friends) {
      if (ok)
        for (const auto& f : friends)
          ids.push_back(f.playerId);
      done = true;
    });
    Pump([&] { return done; });
    return ids;
  }
  // Makes `peer` a friend of the menu's player on the backend, as an accepted request does.
  void BefriendOnBackend(Peer& peer) {
    bool done = false;
    BackendManager::instance()->AddFriend(peer.Id(), [&](bool ok, const auto&) {
      EXPECT_TRUE(ok);
      done = true;
    });
    ASSERT_TRUE(Pump([&] { return done; }));
    // AddFriend changes the list on the server. The room manager keeps a list of its own, the one
    // FriendOnline reads, and it is refreshed here.
    RoomNetworkManager::instance()->UpdateBackendFriends();
  }
  // An id that is not in the list counts as offline, so the result is usable while the list is
  // still being fetched.
  bool FriendOnline(const std::string& id) {
    for (const auto& f : RoomNetworkManager::instance()->backendFriends())
      if (f.backendID == id) return f.isOnline;
    return false;
  }
  std::string Txt(LKeys key) { return Game::GetLocTxt(key); }

  fs::path dir_;
  std::unique_ptr<e2e::ServerProcess> server_;
  std::unique_ptr<OnlineServices> services_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

TEST_F(IntroSocialE2E, FriendRequestsComeOneAfterAnotherAndAnAcceptMakesAFriend) {
  Register("Rosa");
  Peer& bob = AddPeer("Bob");
  Peer& eve = AddPeer("Eve");
  bob.Connect();
  eve.Connect();
  const std::string own = PlayerProfile::backendID();
  // A private message is a text and a command separated by a bar. For a request the text is the
  // sender's name, which the panel shows in front of its own words.
  bob.Send(own, "Bob|FRIENDREQUEST");
  eve.Send(own, "Eve|friendrequest");  // the command in any case
  // The two come over two connections, in either order: the first shown is accepted, the other refused.
  const std::string fromBob = "Bob " + Txt(LKeys::SENDINGFREIENDREQUEST);
  const std::string fromEve = "Eve " + Txt(LKeys::SENDINGFREIENDREQUEST);
  ASSERT_TRUE(Pump([&] { return PanelShows(kFriendPanel, fromBob) || PanelShows(kFriendPanel, fromEve); }));
  const bool bobFirst = PanelShows(kFriendPanel, fromBob);
  Peer& accepted = bobFirst ? bob : eve;
  Peer& refused = bobFirst ? eve : bob;
  // One request on screen and one in the queue. Answering before the second has arrived would
  // leave the one-second gap between the two untested.
  ASSERT_TRUE(Pump([&] {
    auto* panel = FindObject(*engine, std::string(kIntroSafeArea) + "/FriendRequestNotification")
                      ->GetComponent<UIRequestNotification>();
    return panel->queued() == 1;
  })) << "the second request waits in the queue";
  harness.Advance(0.6);  // slid in
  Click(kFriendPanel + "/AcceptButton");
  EXPECT_FALSE(Shown(kFriendPanel)) << "the answered request slides away";
  // The second request comes a second after the first was answered.
  harness.Advance(0.5);
  EXPECT_FALSE(Shown(kFriendPanel));
  harness.Advance(0.6);
  EXPECT_TRUE(PanelShows(kFriendPanel, bobFirst ? fromEve : fromBob));
  harness.Advance(0.6);
  Click(kFriendPanel + "/RejectButton");

  // Both answers are awaited together, and a size of exactly one also rules out a doubled answer
  // up to this moment.
  ASSERT_TRUE(Pump([&] { return accepted.heard.size() == 1 && refused.heard.size() == 1; }));
  EXPECT_EQ(accepted.heard[0], "Rosa " + Txt(LKeys::ACCEPTEDREQUEST) + "|ACCEPTED");
  EXPECT_EQ(refused.heard[0], "Rosa " + Txt(LKeys::REJECTEDREQUEST) + "|REJECTED");
  std::vector<std::string> friends;
  // The accept button does not wait for the backend to store the friend, so the list is fetched
  // until it has an entry.
  ASSERT_TRUE(Pump([&] {
    friends = MenuFriends();
    return !friends.empty();
  }));
  EXPECT_EQ(friends, std::vector<std::string>{accepted.Id()}) << "the accepted sender only";
  EXPECT_TRUE(Pump([&] { return FriendOnline(accepted.Id()); })) << "a new friend is watched for presence";
}

TEST_F(IntroSocialE2E, AFriendRequestGoesOnlyToAnotherKnownPlayerAndOnlyItsAnswerCounts) {
  Register("Rosa");
  Peer& bob = AddPeer("Bob");
  Peer& mallory = AddPeer("Mallory");
  bob.Connect();
  mallory.Connect();
  // With no friends the friends window says so and closes.
  Click(kMainMenu + "/Social/FriendsButton");
  // The empty list is known once the server has answered, so the dialog is awaited rather than
  // expected right after the tap.
  ASSERT_TRUE(Pump([&] { return dialogs > 0 && lastBody == Txt(LKeys::NOFRIENDS); }));
  harness.Advance(0.8);
  PressDialogOk();
  harness.Advance(0.8);
  EXPECT_FALSE(Shown(kFriendsWindow));

  struct Case {
    std::string id;
    LKeys answer;
  };
  const std::string own = PlayerProfile::backendID();
  // An empty field, the player's own id with a space in front, which shows that the id is trimmed
  // before it is compared, and an id that no account has. The last one needs a question to the
  // server, which is why the loop pumps for the dialog.
  const Case refused[] = {
      {"", LKeys::ENTERPLAYERID}, {" " + own, LKeys::CANNOTADDYOURSELF}, {"NOSUCHID42", LKeys::NOSUCHPLAYER}};
  Click(kMainMenu + "/Social/AddFriendButton");
  ASSERT_TRUE(Shown(kAddFriendWindow));
  for (const auto& c : refused) {
    Type(kAddFriendWindow + "/PlayerIdField", c.id);
    const int before = dialogs;
    Click(kAddFriendWindow + "/SendButton");
    EXPECT_TRUE(Pump([&] { return dialogs > before; })) << "id '" << c.id << "'";
    EXPECT_EQ(lastBody, Txt(c.answer)) << "id '" << c.id << "'";
    PressDialogOk();
    EXPECT_TRUE(Shown(kAddFriendWindow)) << "the window stays for another try";
  }
  EXPECT_TRUE(MenuFriends().empty()) << "nothing was stored";
  EXPECT_TRUE(bob.heard.empty());

  // An answer that nobody asked for adds nobody.
  mallory.Send(own, "Mallory accepted|ACCEPTED");
  // A condition that stays false makes Pump run its full half second. That is how these tests show
  // that something does not happen: the message gets time to arrive, then the state must be
  // unchanged.
  Pump([] { return false; }, 0.5);
  EXPECT_TRUE(MenuFriends().empty()) << "an unasked ACCEPTED makes no friend";

  // Declared before the subscription that writes into it, so it is still alive when the
  // subscription ends.
  std::vector<std::string> toasts;
  auto sub = Game::onGameNotificationEvent.Subscribe([&](const std::string& t) { toasts.push_back(t); });
  Type(kAddFriendWindow + "/PlayerIdField", "  " + bob.Id() + " ");
  Click(kAddFriendWindow + "/SendButton");
  ASSERT_TRUE(Pump([&] { return !bob.heard.empty(); }));
  EXPECT_EQ(bob.heard[0], "Rosa|FRIENDREQUEST");
  EXPECT_THAT(toasts, Contains(Txt(LKeys::SENTFRIENDREQUESTTO) + " Bob"));
  // The same kind of answer that had no effect when it came from Mallory makes a friend here,
  // because a request to Bob is open. The lower-case command counts too.
  bob.Send(own, "Bob ok|accepted");
  std::vector<std::string> friends;
  ASSERT_TRUE(Pump([&] {
    friends = MenuFriends();
    return !friends.empty();
  }));
  EXPECT_EQ(friends, std::vector<std::string>{bob.Id()});
}

TEST_F(IntroSocialE2E, PresenceToastsAndAnInvitationOnlyAsComingFromItsStampedSender) {
  Register("Rosa");
  Peer& bob = AddPeer("Bob");
  Peer& mallory = AddPeer("Mallory");
  // Bob is a friend before he connects, so the menu sees the change from offline to online, which
  // is what brings the toast.
  BefriendOnBackend(bob);
  std::vector<std::string> toasts;
  auto sub = Game::onGameNotificationEvent.Subscribe([&](const std::string& t) { toasts.push_back(t); });
  bob.Connect();
  ASSERT_TRUE(Pump([&] { return FriendOnline(bob.Id()); }));
  EXPECT_THAT(toasts, Contains("Bob " + Txt(LKeys::ISONLINE)));
  bob.Disconnect();
  ASSERT_TRUE(Pump([&] { return !FriendOnline(bob.Id()); }));
  EXPECT_THAT(toasts, Contains("Bob " + Txt(LKeys::WENTOFFILINE)));
  // Bob has to be connected again to send the invitation further down.
  bob.Connect();
  ASSERT_TRUE(Pump([&] { return FriendOnline(bob.Id()); }));

  // Mallory claims to be Bob: the record names Bob's id, the service stamps Mallory's.
  mallory.Connect();
  const std::string own = PlayerProfile::backendID();
  // The fields are the game mode, the room code, the sender's name and the sender's id. Name and
  // id are Bob's while the message travels over Mallory's connection, and that mismatch is what
  // the menu has to notice.
  presence::Invitation forged{"OnlinePrivate", "4321", "Bob", bob.Id()};
  mallory.Send(own, presence::InvitationRecord(forged) + "|CHALLENGEFRIEND");
  Pump([] { return false; }, 0.5);
  EXPECT_FALSE(Shown(kGamePanel)) << "an invitation naming another sender is dropped";

  // Bob's own invitation, in the loose form, with an unquoted mode name.
  bob.Send(own, "{ gameMode :OnlinePrivate,roomName :\"5678\",senderName :\"Bob\",senderID :\"" + bob.Id() +
                    "\"}|CHALLENGEFRIEND");
  ASSERT_TRUE(Pump([&] { return PanelShows(kGamePanel, "Bob " + Txt(LKeys::SENTGAMECHALLENGE)); }));
  harness.Advance(0.6);
  Click(kGamePanel + "/AcceptButton");
  ASSERT_TRUE(Pump([&] { return !bob.heard.empty(); }));
  EXPECT_EQ(bob.heard[0], "Rosa " + Txt(LKeys::JOININGTHEGAME) + "|JOINGAME");
  EXPECT_TRUE(mallory.heard.empty());
  // Accepting joins the invited private table by its code.
  ASSERT_TRUE(Pump([&] { return TableLoaded(); }));
  EXPECT_EQ(GameConsts::PVT_ROOM_CODE, "5678");
  // Join, because the room already exists under the invited code; the challenger's side, in the
  // next test, ends with Create.
  EXPECT_EQ(GameConsts::PVT_TABLE_MODE, GameConsts::PvtTableMode::Join);
  EXPECT_EQ(Game::playMode, Game::PlayModes::OnlinePrivate);
}

TEST_F(IntroSocialE2E, ChallengingAnOnlineFriendFromTheMenuOpensAPrivateTableAndInvitesToIt) {
  Register("Rosa");
  Peer& bob = AddPeer("Bob");
  Peer& carl = AddPeer("Carl");
  BefriendOnBackend(bob);
  BefriendOnBackend(carl);
  bob.Connect();  // Carl stays offline
  ASSERT_TRUE(Pump([&] { return FriendOnline(bob.Id()); }));
  Click(kMainMenu + "/Social/FriendsButton");
  auto* panel = FindObject(*engine, kFriendsWindow)->GetComponent<UIFriendsPanel>();
  // The window opens before its rows are there. Both conditions are needed, as the loading screen
  // could still cover the buttons after the list has arrived.
  ASSERT_TRUE(Pump([&] { return panel->friends.size() == 2 && !DialogBox::showingLoadingScreen(); }));
  harness.Advance(0.8);  // the loading screen fades out
  // The rows in the backend's order; each row's button says whether the friend can be invited.
  std::map<std::string, std::string> buttonText;
  std::map<std::string, bool> enabled;
  auto* list = panel->friendsPanelScrollView.Get();
  // The list recycles its views: objects are named by the view's index while the data goes by row,
  // and rowOfView connects the two. A negative row marks a view that shows nothing at present.
  // Collecting the texts by name keeps the checks independent of the order in which the backend
  // lists the friends.
  for (int v = 0; v < list->viewCount(); ++v) {
    const int row = list->rowOfView(v);
    if (row < 0) continue;
    auto* o = FindObject(*engine, kFriendsWindow + "/FriendsList/Content/Row" + std::to_string(v));
    auto* ui = o->GetComponent<UISocialRow>();
    buttonText[panel->friends[size_t(row)].name] = ui->challengeButtonText->GetText();
    enabled[panel->friends[size_t(row)].name] =
        ui->challengeButton->state() == ZelkUiFramework::ButtonState::Enabled;
  }
  EXPECT_EQ(buttonText["Bob"], Txt(LKeys::INVITE));
  EXPECT_EQ(buttonText["Carl"], Txt(LKeys::OFFLINE));
  EXPECT_TRUE(enabled["Bob"]);
  EXPECT_FALSE(enabled["Carl"]);

  // With two friends the other index is 1 - bobRow: if Bob is in row 0, Carl is in row 1, and the
  // reverse.
  int bobRow = panel->friends[0].name == "Bob" ? 0 : 1;
  // Called directly, since Carl's button is disabled and a tap would not get as far as this
  // method. The method has to refuse an offline friend by itself.
  panel->ChallengeFriend(1 - bobRow);  // offline: nothing happens
  EXPECT_FALSE(panel->friends[size_t(1 - bobRow)].invited);
  Click(kFriendsWindow + "/FriendsList/Content/Row" + std::to_string(bobRow) + "/ChallengeButton");
  // As for any private room the challenger chooses the seats and the stake, then the room is created at
  // the table and the invitation carries its code.
  ASSERT_TRUE(Shown(kBetWindow));
  Click(kBetWindow + "/PlayButton");
  // Twice the usual limit: the table has to load and the server has to create the room before the
  // invitation can name it.
  ASSERT_TRUE(Pump([&] { return !bob.heard.empty(); }, 20)) << "table loaded " << TableLoaded();
  // The message is taken apart in the two steps a receiver needs, first text and command, then the
  // record within the text. Both results can be empty, so each is asserted before it is used.
  auto command = presence::SplitPrivateMessage(bob.heard[0]);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->command, "CHALLENGEFRIEND");
  auto invitation = presence::ParseInvitation(command->body);
  ASSERT_TRUE(invitation) << command->body;
  EXPECT_TRUE(TableLoaded());
  // The code in the invitation must be that of the room the challenger sits in; with any other
  // value Bob would end up at a different table.
  EXPECT_EQ(invitation->roomName, Game::roomName);
  EXPECT_EQ(invitation->senderID, PlayerProfile::backendID());
  EXPECT_EQ(invitation->senderName, "Rosa");
  EXPECT_EQ(invitation->gameMode, "OnlinePrivate");
  EXPECT_EQ(GameConsts::PVT_TABLE_MODE, GameConsts::PvtTableMode::Create);
  // Bob's answer is a notice at the challenger's table.
  std::vector<std::string> toasts;
  auto sub = Game::onGameNotificationEvent.Subscribe([&](const std::string& t) { toasts.push_back(t); });
  bob.Send(PlayerProfile::backendID(), "Bob joins|JOINGAME");
  EXPECT_TRUE(Pump([&] { return !toasts.empty(); }));
  EXPECT_THAT(toasts, Contains("Bob joins"));
}

TEST_F(IntroSocialE2E, LeaderboardTabsKeepTheirRowsUntilTheWindowCloses) {
  Peer& winner = AddPeer("Winner");
  // Stored before the menu asks for the first time, so that the first answer already contains the
  // seven wins.
  winner.SetGamesWon(7);
  Register("Rosa");
  Click(kMainMenu + "/Social/LeaderboardButton");
  auto* panel = FindObject(*engine, kLeaderboardWindow)->GetComponent<UILeaderboardPanel>();
  // The optional is empty until the answer arrives, so this tells a leaderboard that has not come
  // yet from one that came without rows.
  ASSERT_TRUE(Pump([&] { return panel->globalLeaderboard.has_value(); }))
      << lastBody << " shown " << Shown(kLeaderboardWindow) << " requests " << panel->requests << " loading "
      << DialogBox::showingLoadingScreen();
  EXPECT_EQ(panel->requests, 1);
  ASSERT_FALSE(panel->globalLeaderboard->empty());
  const LeaderboardItem& top = panel->globalLeaderboard->front();
  EXPECT_EQ(top.name, "Winner");
  EXPECT_EQ(top.position, 1);
  EXPECT_EQ(top.score, 7);
  EXPECT_TRUE(Shown(kLeaderboardWindow + "/GlobalList/Content/Row0"));

  harness.Advance(0.8);  // the loading screen fades out
  Click(kLeaderboardWindow + "/WeeklyTab");
  // A dialog ends the wait too, because what follows depends on the number of requests and not on
  // the weekly rows.
  ASSERT_TRUE(Pump([&] { return panel->weeklyLeaderboard.has_value() || dialogs > 0; }))
      << "requests " << panel->requests << " loading " << DialogBox::showingLoadingScreen();
  harness.Advance(0.8);
  EXPECT_EQ(panel->requests, 2);
  EXPECT_FALSE(Shown(kLeaderboardWindow + "/GlobalList"));
  Click(kLeaderboardWindow + "/GlobalTab");
  // Global was request 1 and weekly request 2. Going back to the first tab leaves the count at 2,
  // so its rows were kept.
  EXPECT_EQ(panel->requests, 2) << "the global rows come from the cache";
  EXPECT_TRUE(Shown(kLeaderboardWindow + "/GlobalList"));

  Back();
  EXPECT_FALSE(Shown(kLeaderboardWindow));
  Click(kMainMenu + "/Social/LeaderboardButton");
  // Closing must have emptied the cache: were the old rows still there, the wait would end at once
  // and the count below would stay at 2 instead of reaching 3.
  ASSERT_TRUE(Pump([&] { return panel->globalLeaderboard.has_value(); }));
  EXPECT_EQ(panel->requests, 3) << "a reopened window asks again";
}

// The achievements window lists the backend's progress: a fresh player has nothing done; a friend added
// through the menu completes "add1friend", which the reopened window shows done with its reward.
TEST_F(IntroSocialE2E, AchievementsWindowShowsTheBackendsProgressAndAFriendAddedThroughTheMenu) {
  Register("Rosa");
  Peer& bob = AddPeer("Bob");
  bob.Connect();
  auto* panel = FindObject(*engine, kAchievementsWindow)->GetComponent<UIAchievementsPanel>();
  // The game's own definitions give the expected order, titles and rewards, so a changed reward
  // does not break the test. The step texts and the description below are written out and do
  // depend on the first two entries.
  const auto assets = ZelkUiFramework::AchievementsHandler::DefaultAssets();
  // The texts of the row view that shows row `index` (the list recycles its views).
  auto rowText = [&](int index, const std::string& part) -> std::string {
    for (int i = 0; i < 8; ++i) {
      auto* o =
          FindObject(*engine, kAchievementsWindow + "/AchievementsList/Content/Row" + std::to_string(i));
      auto* row = o ? o->GetComponent<UIAchievementItem>() : nullptr;
      // A recycled view may still carry the number of a row it showed before, so an inactive
      // object is passed over even when its number matches.
      if (!row || row->row != index || !o->ActiveInHierarchy()) continue;
      auto* label = FindObject(
          *engine, kAchievementsWindow + "/AchievementsList/Content/Row" + std::to_string(i) + "/" + part);
      auto* text = label ? label->GetComponentInChildren<canvas::Text>() : nullptr;
      return text ? text->GetText() : "";
    }
    // Differs from the empty text returned for a missing label, so a failure tells whether the row
    // or the label was not found.
    return "<not shown>";
  };
  auto tickShown = [&](int index) {
    for (int i = 0; i < 8; ++i) {
      const std::string path = kAchievementsWindow + "/AchievementsList/Content/Row" + std::to_string(i);
      auto* o = FindObject(*engine, path);
      auto* row = o ? o->GetComponent<UIAchievementItem>() : nullptr;
      if (row && row->row == index && o->ActiveInHierarchy()) return Shown(path + "/Icon/CompletedTick");
    }
    return false;
  };
  // The assertion inside leaves this lambda and not the test, so a window that failed to open is
  // recorded and the checks after the call still run.
  auto open = [&] {
    Click(kMainMenu + "/AchievementsButton");
    ASSERT_TRUE(Shown(kAchievementsWindow));
    harness.Advance(0.8);  // the window's pop-in
  };

  open();
  ASSERT_EQ(panel->_achievementItems.size(), assets.size()) << "one row per achievement";
  for (size_t i = 0; i < assets.size(); ++i) {
    SCOPED_TRACE(assets[i].achievementID());
    const auto& item = panel->_achievementItems[i];
    EXPECT_EQ(item.achievementData.achievementID(), assets[i].achievementID()) << "in the game's order";
    EXPECT_FALSE(item.achievementData.completed());
    EXPECT_EQ(item.achievementData.completedSteps(), 0);
    EXPECT_EQ(item.reward, assets[i].completionReward());
  }
  EXPECT_EQ(rowText(0, "Name"), assets[0].achievementTitle());
  // The first achievement takes one step and the second ten. The same total of ten appears in the
  // second one's description.
  EXPECT_EQ(rowText(0, "Steps"), "0/1");
  EXPECT_EQ(rowText(1, "Steps"), "0/10");
  EXPECT_EQ(rowText(0, "Reward/Amount"), std::to_string(assets[0].completionReward()));
  EXPECT_EQ(rowText(1, "Description"), "Friends to add: 10");
  EXPECT_FALSE(tickShown(0));
  Click(kAchievementsWindow + "/CloseButton");
  harness.Advance(0.8);
  EXPECT_FALSE(Shown(kAchievementsWindow)) << "closing returns to the menu";
  EXPECT_TRUE(Shown(kMainMenu));

  // A friend through the menu, as a player does it: the request, and the friend's acceptance.
  Click(kMainMenu + "/Social/AddFriendButton");
  Type(kAddFriendWindow + "/PlayerIdField", bob.Id());
  Click(kAddFriendWindow + "/SendButton");
  ASSERT_TRUE(Pump([&] { return !bob.heard.empty(); }));
  bob.Send(PlayerProfile::backendID(), "Bob ok|accepted");
  ASSERT_TRUE(Pump([&] { return !MenuFriends().empty(); }));
  // The window may have closed by itself after the request; its button is tapped only if it is
  // still there.
  if (Shown(kAddFriendWindow)) Click(kAddFriendWindow + "/CloseButton");
  harness.Advance(0.8);

  open();
  // The window shows the device's copy at once and then the backend's answer.
  ASSERT_TRUE(Pump([&] { return panel->_achievementItems[0].achievementData.completed(); }))
      << "add1friend done";
  EXPECT_EQ(panel->_achievementItems[0].reward, assets[0].completionReward());
  // A finished achievement shows the caption for completion in place of "1/1".
  EXPECT_EQ(rowText(0, "Steps"), Txt(LKeys::COMPLETED));
  EXPECT_EQ(rowText(0, "Reward/Amount"), std::to_string(assets[0].completionReward()));
  EXPECT_TRUE(tickShown(0));
  // One added friend counts for both friend achievements: it completes the first, 1 of 1, and
  // moves the second to 1 of 10.
  EXPECT_EQ(rowText(1, "Steps"), "1/10") << "one step of ten friends";
  EXPECT_FALSE(panel->_achievementItems[1].achievementData.completed());
  // Starts at 2, behind the two friend achievements, to show that the new friend moved none of the
  // others to completion.
  for (size_t i = 2; i < panel->_achievementItems.size(); ++i)
    EXPECT_FALSE(panel->_achievementItems[i].achievementData.completed()) << assets[i].achievementID();
  Back();
  EXPECT_FALSE(Shown(kAchievementsWindow));
}

}  // namespace
}  // namespace ruvo::testing
