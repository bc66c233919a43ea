// The dressed online table photographed against a scripted room: the private room's code dialog, the
// seat timer, the private chat with its history, the random-room presets, the rejoin panel and a notice
// in the banner. PNGs land in screenshots/ of the build tree.
#include "tests/screenshot/table_view_fixture.h"
#include "tests/table/online_fixture.h"

namespace ruvo::testing {
namespace {

// Runs the table scene in its online modes against an in-memory room, with no second client.
// OpenOnline fills the room and opens the scene, Seat then supplies the players and the deck, and
// the tests play the other side by calling the table's receive methods directly. Time moves only
// through the harness, so each Advance picks the moment that Shoot and the checks see. OpenOnline
// must come before Seat, because Seat reads the room's size and deck.
class OnlineTableScreenshot : public TableView {
 protected:
  void OpenOnline(Game::PlayModes mode, int seats) {
    room_.local = 1;
    room_.master = 1;
    room_.maxSeats = seats;
    room_.addMember(1, "Player 417", 4);
    room_.addMember(2, "Bea", 2);
    // Set before Open, so the room is already in place while the scene is built.
    TableNetwork::current = &room_;
    GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Create;
    GameConsts::PVT_ROOM_CODE = "4821";
    Open(1280, 720, seats, "en", mode);
    harness->Frames(2);
  }
  void Seat() {
    // The room holds only members 1 and 2, so a three-seat table gets its third player, id 32,
    // from the extra lists: name Kofi, 5 and 100.
    if (room_.maxSeats == 3)
      table->initRoomPlayerList({1, 2, 32}, {"Kofi"}, {5}, {100}, false);
    else
      table->initRoomPlayerList({1, 2}, {}, {}, {}, false);
    table->onRecvdDeckFromMaster(room_.sharedDeck);
    // A timeout here ends Seat only; the calling test carries on with its next line.
    ASSERT_TRUE(harness->RunUntil([&] { return isShown(table->mChatButton); }, 10));
    harness->Advance(1.5);
  }
  void TearDown() override {
    // The pointer refers to a member of this fixture, so it must not outlive the test.
    TableNetwork::current = nullptr;
    GameConsts::PVT_ROOM_CODE.clear();
    TableView::TearDown();
  }
  FakeRoom room_;
};

constexpr const char* kSafe = "GameSceneHUD/SafeArea";

TEST_F(OnlineTableScreenshot, PrivateRoomCodeTimerChatAndRejoin) {
  OpenOnline(Game::PlayModes::OnlinePrivate, 2);
  table->showRoomCodeDlg();
  harness->Advance(0.6);
  Shoot("online_room_code");
  ExpectTextsFit(*Find("DialogBox"), "room code dialog");
  DialogBox::CloseDialogWithCancelCallback();
  harness->Advance(0.6);
  Seat();
  table->setCurTurn(2);  // Bea's turn: her seat's timer runs
  harness->Advance(6);
  table->onReceiveChatMsg(2, "Hi! Ready for a game?");
  table->onReceiveChatMsg(1, "Yes, good luck!");
  // All three messages arrive with the chat window closed, which is the state the ChatNotification
  // check below needs.
  table->onReceiveChatMsg(2, "You too :)");
  harness->Advance(0.2);
  Shoot("online_private_table");
  ExpectVisible(std::string(kSafe) + "/GameplayScreen/ChatButton");
  ExpectVisible(std::string(kSafe) + "/GameplayScreen/ChatButton/ChatNotification");
  ExpectTextsFit(*Find(kSafe), "private table");
  table->ShowChatWindow();
  harness->Advance(0.8);
  Shoot("online_private_chat");
  ExpectVisible(std::string(kSafe) + "/ChatWindowPWF/History");
  ExpectTextsFit(*Find(std::string(kSafe) + "/ChatWindowPWF"), "private chat");
  ExpectNoOverlap(*Find(std::string(kSafe) + "/ChatWindowPWF"), "private chat");
  hud->CloseChatWindow();
  harness->Advance(0.8);
  table->showRejoinNotification(Game::GetLocTxt(LKeys::MINREJOIN));
  Game::onGameNotificationEvent.Raise("Bea " + Game::GetLocTxt(LKeys::JOINEDGAME));
  harness->Advance(0.3);
  Shoot("online_rejoin_and_notice");
  ExpectVisible(std::string(kSafe) + "/RejoinNotification");
  ExpectVisible(std::string(kSafe) + "/NotificationBanner/Box");
  ExpectTextsFit(*Find(kSafe), "rejoin and notice");
}

TEST_F(OnlineTableScreenshot, RandomRoomPresetsAndBubble) {
  OpenOnline(Game::PlayModes::OnlineRandom, 3);
  Seat();
  table->onReceiveChatMsg(2, "Well played!");
  harness->Advance(0.2);
  Shoot("online_random_bubble");
  // Ids start at 1 and profiles at 0, so player 2's bubble is looked for on Profile1.
  ExpectVisible("GameScene/Profile1/chat_pop", 3);
  ExpectTextsFit(*Find("GameScene/Profile1"), "bubble");
  // The same call that opened ChatWindowPWF in the private room is expected to show ChatWindow
  // with its presets here.
  table->ShowChatWindow();
  harness->Advance(0.8);
  Shoot("online_random_chat");
  ExpectVisible(std::string(kSafe) + "/ChatWindow/Presets");
  ExpectTextsFit(*Find(std::string(kSafe) + "/ChatWindow"), "random chat");
  ExpectNoOverlap(*Find(std::string(kSafe) + "/ChatWindow"), "random chat");
}

}  // namespace
}  // namespace ruvo::testing
