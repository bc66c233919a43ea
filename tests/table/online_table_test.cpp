// The table's side of an online room against a scripted room: seating, the room wait, moves of other
// clients and the ones refused, departures, a new host, the snapshot and its hash, chat, the private
// room's code, pauses and the countdown's end.
#include "cards/kelo.h"
#include "online_fixture.h"
#include "table/profile.h"

namespace ruvo {
namespace {

using OnlineTableTest = testing::OnlineTableFixture;
using Mode = Game::PlayModes;

TEST_F(OnlineTableTest, HostSeatsTwoHumansAndTwoFillersAndSharesTheDeck) {
  openOnline(Mode::OnlineRandom, 4, 1, 1, {{1, "Ann"}, {2, "Bea"}});
  table_->invokeInitPlayers();
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  EXPECT_EQ(room_.initIds, (std::vector<int>{1, 2, 32, 33}));
  ASSERT_EQ(room_.initNames.size(), 2u);
  EXPECT_NE(room_.initNames[0], room_.initNames[1]);
  // The host's own copy of the list seats it and makes it share the deck.
  table_->initRoomPlayerList(room_.initIds, room_.initNames, {3, 4}, {50, 500}, false);
  EXPECT_EQ(table_->seat(1)->mName, "Bea");
  EXPECT_FALSE(table_->seat(1)->mIsAI);
  EXPECT_TRUE(table_->seat(2)->mIsAI);
  EXPECT_EQ(table_->seat(2)->mName, room_.initNames[0]);
  EXPECT_EQ(table_->seat(3)->mBetAmount, 500);
  EXPECT_EQ(room_.count("shareDeck 0"), 1);
  EXPECT_EQ(room_.sharedDeck.size(), 108u);
}

TEST_F(OnlineTableTest, EveryClientSitsAtItsOwnSeatZeroInTheHostsCyclicOrder) {
  openOnline(Mode::OnlineRandom, 4, 2, 1, {{1, "Ann"}, {2, "Bea"}});
  table_->initRoomPlayerList({1, 2, 32, 33}, {"Kofi", "Lena"}, {3, 4}, {50, 500}, false);
  std::vector<int> ids;
  for (const auto& p : table_->mPlayers)
    ids.push_back(p->mID);
  EXPECT_EQ(ids, (std::vector<int>{2, 32, 33, 1}));
  EXPECT_EQ(table_->seat(1)->mName, "Kofi");
  EXPECT_EQ(table_->seat(2)->mName, "Lena");
  EXPECT_EQ(table_->seat(3)->mName, "Ann");
  EXPECT_FALSE(table_->seat(3)->mIsAI);
  EXPECT_EQ(room_.count("shareDeck"), 0);  // only the host deals
  // The host's seat deals, and starts: the deal begins at seat 3 on this client.
  table_->onRecvdDeckFromMaster(pack(7));
  EXPECT_TRUE(table_->mIsDeckRecvd);
  ASSERT_TRUE(harness_.RunUntil([&] { return !table_->mDiscardPileCards.empty(); }, 10));
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(table_->seat(s)->cardCount(), 7);
  // A second deck for the same game is ignored.
  const auto before = table_->tableHash();
  table_->onRecvdDeckFromMaster(pack(8));
  EXPECT_EQ(table_->tableHash(), before);
}

TEST_F(OnlineTableTest, SeatListOrDeckThatCannotBeRightIsRefused) {
  openOnline(Mode::OnlineRandom, 2, 2, 1, {{1, "Ann"}, {2, "Bea"}});
  table_->initRoomPlayerList({1, 2, 5}, {}, {}, {}, false);  // three seats at a table of two
  EXPECT_EQ(table_->seat(0)->mID, 0);
  table_->initRoomPlayerList({1, 2}, {}, {}, {}, false);
  EXPECT_EQ(table_->seat(0)->mID, 2);
  auto forged = pack(3);
  forged[5] = "**";  // five wild fours: not one whole pack
  table_->onRecvdDeckFromMaster(forged);
  EXPECT_FALSE(table_->mIsDeckRecvd);
  EXPECT_EQ(table_->refusedMoves, 1);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster 2"), 1);
}

TEST_F(OnlineTableTest, RoomWaitSeatsComputerFillersWhenItRunsOut) {
  openOnline(Mode::OnlineRandom, 4, 1, 1, {{1, "Ann"}});
  EXPECT_EQ(room_.count("JoinRandomRoom"), 1);
  EXPECT_TRUE(isShown(table_->mAckWaitNotification));
  harness_.Advance(18);
  EXPECT_EQ(room_.count("initPlayerList"), 0);
  EXPECT_TRUE(room_.open);
  harness_.Advance(4);  // 19 s of waiting, then 2 s
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  EXPECT_FALSE(room_.open);
  EXPECT_EQ(room_.initIds, (std::vector<int>{1, 31, 32, 33}));
  EXPECT_EQ(room_.initNames.size(), 3u);
}

// The service accepted a join just before it applied the host's close; the join reaches the host after
// the two seconds the host gives the room, but before the confirmation of the close, as the service sends
// them in that order. The seat list waits for the confirmation and seats the joiner.
TEST_F(OnlineTableTest, RoomWaitSeatsAJoinThatRacedTheClose) {
  openOnline(Mode::OnlineRandom, 4, 1, 1, {{1, "Ann"}, {2, "Bea"}});
  room_.closeWaitsForService = true;
  harness_.Advance(19.5);
  ASSERT_EQ(room_.count("closeRoom"), 1);
  harness_.Advance(3);
  EXPECT_EQ(room_.count("initPlayerList"), 0) << "seated before the service confirmed the close";
  room_.addMember(3, "Cid");
  table_->onNewPlayerJoinedRoom(3, false);
  room_.open = false;
  harness_.Advance(0.5);
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  EXPECT_EQ(room_.initIds, (std::vector<int>{1, 2, 3, 33}));
  harness_.Advance(5);
  EXPECT_EQ(room_.count("initPlayerList"), 1);
}

// A member that the host's seat list leaves out cannot play that table: it leaves the room and, at a
// random table, looks for another; a private room's guest does not search (the room layer tells it the
// room is full).
TEST_F(OnlineTableTest, MemberLeftOutOfTheSeatingLeavesForAnotherRoom) {
  openOnline(Mode::OnlineRandom, 4, 4, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cid"}, {4, "Dan"}});
  ASSERT_EQ(room_.count("JoinRandomRoom"), 1);
  table_->initRoomPlayerList({1, 2, 3, 33}, {"Kofi"}, {3}, {100}, false);
  EXPECT_EQ(room_.count("leaveRoomLeftOut"), 1);
  EXPECT_TRUE(table_->mPlayers.empty());
  EXPECT_TRUE(isShown(table_->mAckWaitNotification));
  harness_.Advance(1.5);
  EXPECT_EQ(room_.count("JoinRandomRoom"), 2);
  // The new search waits its own room wait before it seats anybody.
  room_.members.clear();
  room_.addMember(4, "Dan");
  room_.master = 4;
  room_.open = true;
  harness_.Advance(18);
  EXPECT_EQ(room_.count("initPlayerList"), 0);
  harness_.Advance(4);
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  EXPECT_EQ(room_.initIds, (std::vector<int>{4, 31, 32, 33}));
}

TEST_F(OnlineTableTest, PrivateGuestLeftOutOfTheSeatingDoesNotSearch) {
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Join;
  openOnline(Mode::OnlinePrivate, 3, 3, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cid"}});
  table_->initRoomPlayerList({1, 2, 32}, {"Kofi"}, {3}, {100}, false);
  EXPECT_EQ(room_.count("leaveRoomLeftOut"), 1);
  harness_.Advance(5);
  EXPECT_EQ(room_.count("JoinRoom"), 1);
  EXPECT_EQ(room_.count("JoinRandomRoom"), 0);
}

TEST_F(OnlineTableTest, RoomWaitOfAGuestSeatsNothing) {
  openOnline(Mode::OnlineRandom, 3, 2, 1, {{1, "Ann"}, {2, "Bea"}});
  harness_.Advance(25);
  EXPECT_EQ(room_.count("initPlayerList"), 0);
  EXPECT_TRUE(table_->mPlayers.empty());
}

TEST_F(OnlineTableTest, AFullRoomStartsAtOnce) {
  openOnline(Mode::OnlineRandom, 2, 1, 1, {{1, "Ann"}});
  room_.addMember(2, "Bea");
  table_->onNewPlayerJoinedRoom(2, false);
  EXPECT_EQ(room_.count("sendNumOfPlayers 2"), 1);
  EXPECT_FALSE(room_.open);
  harness_.Advance(2.1);
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  EXPECT_EQ(room_.initIds, (std::vector<int>{1, 2}));
  harness_.Advance(30);  // the wait's tick was cancelled: no second seating
  EXPECT_EQ(room_.count("initPlayerList"), 1);
}

// A guest (actor 2) at a 2-seat table whose other seat (actor 1) has the turn.
class RemoteMoveTest : public OnlineTableTest {
 protected:
  void SetUp() override {
    openOnline(Mode::OnlineRandom, 2, 2, 1, {{1, "Ann"}, {2, "Bea"}});
    seatAndDeal({1, 2}, {}, pack(11));
    table_->setCurTurn(1);
    setHand(1, {"r7", "g5", "b+", "##"});
    setHand(0, {"y1", "y2"});
    setPile({"r3"}, CardColor::Red);
    setDeck({"b1", "b2", "b3", "b4"});
  }
};

TEST_F(RemoteMoveTest, ForgedMovesAreNotAppliedAndAskForTheRunningTableOnce) {
  struct Case {
    const char* what;
    int player;
    const char* slot;
    const char* card;
    int color;
  };
  const Case cases[] = {
      {"a card the seat does not hold", 1, "slot1", "b9", 0},
      {"an unknown slot", 1, "slot7", "r7", 0},
      {"the local seat", 2, "slot1", "y1", 3},
      {"a player not at the table", 9, "slot1", "r7", 0},
      {"a card that does not fit the pile", 1, "slot1", "g5", 1},
      {"a colour that is not the card's", 1, "slot1", "r7", 2},
      {"a colour out of range", 1, "slot1", "##", 7},
  };
  const uint64_t before = table_->tableHash();
  int refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table_->onDiscardSlotTap(c.player, c.slot, c.card, c.color);
    EXPECT_EQ(table_->refusedMoves, ++refused);
    EXPECT_EQ(table_->tableHash(), before);
  }
  table_->onplayerTapsEndTurn(2, 0);  // the wrong seat ends the turn
  table_->onDeckTapByOtherPlayer(2);
  EXPECT_EQ(table_->refusedMoves, refused + 2);
  EXPECT_EQ(table_->tableHash(), before);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster 2"), 1);
  EXPECT_TRUE(table_->mIsRejoining);
}

TEST_F(RemoteMoveTest, MovesOfTheSeatInTurnAreApplied) {
  table_->onDeckTapByOtherPlayer(1);
  EXPECT_EQ(table_->seat(1)->cardCount(), 5);
  table_->onDeckTapByOtherPlayer(1);  // one draw a turn
  EXPECT_EQ(table_->refusedMoves, 1);
  table_->mIsRejoining = false;
  table_->onDiscardSlotTap(1, "slot1", "##", 2);
  EXPECT_EQ(table_->getTopCardInCenterPile()->mCardStr, "##");
  EXPECT_EQ(table_->mRunningColor, CardColor::Blue);
  EXPECT_EQ(table_->seat(1)->cardCount(), 4);
  table_->onDiscardSlotTap(1, "slot1", "r7", 0);  // a second card in the same turn
  EXPECT_EQ(table_->refusedMoves, 2);
}

// Ann draws the card that puts her in the shout state, shouts, and plays it. Her shout may reach this
// copy while the drawn card is still flying here, before the state has come: it counts all the same.
struct ShoutAfterADraw {
  const char* name;
  bool shouts;
  bool beforeTheCardLands;
  int penalties;
};

class ShoutAfterADrawTest : public RemoteMoveTest, public ::testing::WithParamInterface<ShoutAfterADraw> {};

TEST_P(ShoutAfterADrawTest, CostsTwoCardsOnlyWhenNotHeard) {
  const auto& c = GetParam();
  setHand(1, {"g5"});
  setDeck({"r5", "b2", "b3", "b4"});
  table_->onDeckTapByOtherPlayer(1);
  if (c.shouts && c.beforeTheCardLands) table_->onOnterPlayerShoutsRuvo(1, 1);
  harness_.Advance(1);
  ASSERT_EQ(table_->seat(1)->cardCount(), 2);
  if (c.shouts && !c.beforeTheCardLands) table_->onOnterPlayerShoutsRuvo(1, 1);
  table_->onDiscardSlotTap(1, "slot1", "r5", toInt(CardColor::Red));
  ASSERT_TRUE(harness_.RunUntil([&] { return table_->mLastPlayerID == 1; }, 5));
  harness_.Advance(1);
  EXPECT_EQ(table_->refusedMoves, 0);
  EXPECT_EQ(table_->stats.penalties, c.penalties);
  EXPECT_EQ(table_->seat(1)->cardCount(), 1 + 2 * c.penalties);
}

INSTANTIATE_TEST_SUITE_P(Shouts, ShoutAfterADrawTest,
                         ::testing::Values(ShoutAfterADraw{"HeardWhileTheCardFlies", true, true, 0},
                                           ShoutAfterADraw{"HeardOnceItLanded", true, false, 0},
                                           ShoutAfterADraw{"NotShouted", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineTableTest, HumanWhoLeavesAfterTimingOutIsDrawnForAndPlayedByTheComputer) {
  openOnline(Mode::OnlineRandom, 3, 1, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cem"}});
  seatAndDeal({1, 2, 3}, {}, pack(5));
  table_->setCurTurn(2);
  harness_.Advance(Timer::timeOut + 0.5);
  // Bea is still there: her own client handles her time-out.
  EXPECT_TRUE(table_->mIsTimeout);
  EXPECT_EQ(table_->seat(1)->cardCount(), 7);
  EXPECT_EQ(room_.count("turnOver"), 0);
  room_.removeMember(2);
  table_->onPlayerLeftRoom(2, true);
  EXPECT_TRUE(table_->seat(1)->mIsAI);
  ASSERT_TRUE(harness_.RunUntil([&] { return room_.count("turnOver 2") == 1; }, 3));
  EXPECT_EQ(table_->seat(1)->cardCount(), 8);
  // Her next turn is played by the computer on this client; the host reports its end.
  table_->setCurTurn(2);
  ASSERT_TRUE(harness_.RunUntil([&] { return room_.count("turnOver 2") == 2; }, 8));
  EXPECT_EQ(room_.count("discardSlotTap"), 0);  // nobody announces a computer's card
}

TEST_F(OnlineTableTest, TimeOutOfAPlayerInTheBackgroundIsHandledByTheOthers) {
  openOnline(Mode::OnlineRandom, 2, 2, 1, {{1, "Ann"}, {2, "Bea"}});
  seatAndDeal({1, 2}, {}, pack(9));
  room_.member(1)->wentToBG = true;
  room_.master = 2;  // the room made Bea the host while Ann is away
  table_->setCurTurn(1);
  harness_.Advance(Timer::timeOut + 1.5);
  EXPECT_EQ(table_->seat(1)->cardCount(), 8);
  EXPECT_EQ(room_.count("turnOver 1"), 1);
}

TEST_F(OnlineTableTest, NewHostNamesThePlayerTheOldHostDidNot) {
  openOnline(Mode::OnlineRandom, 3, 2, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cem"}});
  seatAndDeal({1, 2, 3}, {}, pack(13));
  table_->setCurTurn(3);
  table_->onplayerTapsEndTurn(3, 0);  // Cem passed; Ann would have named the next player
  EXPECT_EQ(room_.count("turnOver"), 0);
  room_.removeMember(1);
  room_.master = 2;
  table_->onMasterClientSwitched();
  EXPECT_EQ(room_.count("turnOver 3"), 1);
}

// The room can make this client the host between Cem's "turnOver" and this copy's end of his turn (his
// last move still being applied here); the successor is then named once that end comes.
TEST_F(OnlineTableTest, NewHostNamesThePlayerAfterATurnItIsStillEnding) {
  openOnline(Mode::OnlineRandom, 3, 2, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cem"}});
  seatAndDeal({1, 2, 3}, {}, pack(13));
  table_->setCurTurn(3);
  room_.endedTurn = 3;
  room_.removeMember(1);
  room_.master = 2;
  table_->onMasterClientSwitched();
  EXPECT_EQ(room_.count("turnOver"), 0);
  table_->onplayerTapsEndTurn(3, 0);
  harness_.Advance(1.0);
  EXPECT_EQ(room_.count("turnOver 3"), 1);
  // Cem's next turn is his client's to report again.
  room_.endedTurn = -1;
  table_->setCurTurn(3);
  table_->onplayerTapsEndTurn(3, 0);
  harness_.Advance(1.0);
  EXPECT_EQ(room_.count("turnOver 3"), 1);
}

// The services' health check went quiet and came back while the room connection held: the table set the
// moves of that time aside, so it asks for the host's running table instead of waiting under its notice
// for good; a host hands its role on first, since its own table is the one that missed them.
class NetworkBackTest : public OnlineTableTest, public ::testing::WithParamInterface<int> {};

TEST_P(NetworkBackTest, WhileTheRoomHeldTheTableCatchesUpWithTheRunningTable) {
  const int local = GetParam();
  openOnline(Mode::OnlineRandom, 2, local, 1, {{1, "Ann"}, {2, "Bea"}});
  seatAndDeal({1, 2}, {}, pack(9));
  table_->showRejoinNotification("lost");
  ASSERT_TRUE(table_->mIsRejoining);
  table_->onNetworkRestored();
  harness_.Advance(2.1);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster " + std::to_string(local)), 1);
  EXPECT_EQ(room_.count("forceSwitchMaster"), local == 1 ? 1 : 0);
  table_->onNetworkRestored();  // the request is out; a second word changes nothing
  harness_.Advance(2.1);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster"), 1);
}

INSTANTIATE_TEST_SUITE_P(Seats, NetworkBackTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Host" : "Guest"; });

// The host leaves during the deal. The new host starts the game once: when its own deal ends, or at once
// when that deal had ended while the old host still held the role (and left the start to it); never when
// the old host's "setTurn" came before it left.
struct HostLeavesInTheDeal {
  const char* name;
  bool dealEndedFirst;
  bool oldHostNamedTheTurn;
  int setTurns;
};

class NewHostStartsTheGameTest : public OnlineTableTest,
                                 public ::testing::WithParamInterface<HostLeavesInTheDeal> {};

TEST_P(NewHostStartsTheGameTest, OnceItsDealHasEnded) {
  const auto& c = GetParam();
  openOnline(Mode::OnlineRandom, 2, 2, 1, {{1, "Ann"}, {2, "Bea"}});
  table_->initRoomPlayerList({1, 2}, {}, {}, {}, false);
  table_->onRecvdDeckFromMaster(pack(4));
  if (c.dealEndedFirst) {
    ASSERT_TRUE(harness_.RunUntil([&] { return !table_->mDiscardPileCards.empty(); }, 10));
  }
  if (c.oldHostNamedTheTurn) room_.turnNamed = true;  // its "setTurn" waits here for the deal's end
  room_.removeMember(1);
  room_.master = 2;
  table_->onMasterClientSwitched();
  harness_.Advance(12);
  // The first player is the seat of the room's host, now this client's.
  EXPECT_EQ(room_.count("setTurn 2"), c.setTurns);
}

INSTANTIATE_TEST_SUITE_P(HostLeaves, NewHostStartsTheGameTest,
                         ::testing::Values(HostLeavesInTheDeal{"DuringTheDeal", false, false, 1},
                                           HostLeavesInTheDeal{"AfterTheDeal", true, false, 1},
                                           HostLeavesInTheDeal{"AfterItsSetTurn", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cem's client drops between the end of his turn and its "turnOver": the host names the next player.
TEST_F(OnlineTableTest, HostNamesThePlayerAfterASeatThatLeftWithoutItsTurnOver) {
  openOnline(Mode::OnlineRandom, 3, 1, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cem"}});
  seatAndDeal({1, 2, 3}, {}, pack(13));
  table_->setCurTurn(3);
  table_->onplayerTapsEndTurn(3, 0);
  EXPECT_EQ(room_.count("turnOver"), 0);
  room_.member(3)->isInactive = true;  // dropped, keeping his seat
  table_->onPlayerLeftRoom(3, false);
  EXPECT_EQ(room_.count("turnOver 3"), 1);
  // A "turnOver" that came before he went needs no second one.
  room_.endedTurn = 2;
  table_->setCurTurn(2);
  table_->onplayerTapsEndTurn(2, 0);
  room_.member(2)->isInactive = true;
  table_->onPlayerLeftRoom(2, false);
  EXPECT_EQ(room_.count("turnOver 2"), 0);
}

// The host looks again at a lone request for the running table a few seconds on. It answers at once when
// the running turn waits for the asker itself, and leaves any other turn's change to answer.
struct LoneRequest {
  const char* name;
  int turnOf;
  bool ended;  // the seat's last card came here
  std::vector<std::string> sent;
};

class LoneRequestTest : public OnlineTableTest, public ::testing::WithParamInterface<LoneRequest> {};

TEST_P(LoneRequestTest, IsAnsweredWhenTheRunningTurnWaitsForTheAsker) {
  const auto& c = GetParam();
  openOnline(Mode::OnlineRandom, 3, 1, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cem"}});
  seatAndDeal({1, 2, 3}, {}, pack(13));
  table_->setCurTurn(c.turnOf);
  if (c.ended) table_->onplayerTapsEndTurn(c.turnOf, 0);
  room_.sent.clear();
  room_.pendingRequests = {3};
  table_->answerLoneRequestLate();
  EXPECT_EQ(room_.sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    RunningTurn, LoneRequestTest,
    ::testing::Values(
        // Cem's turn starts again, with the table he now has.
        LoneRequest{"AskersOwnUnplayed", 3, false, {"onReceiveCurrentGameSate", "setTurn 3"}},
        // He will not announce the end of a turn he catches up on: the host names the next player.
        LoneRequest{"AskersOwnEnded", 3, true, {"onReceiveCurrentGameSate", "turnOver 3"}},
        LoneRequest{"AnotherRunning", 2, false, {}},
        LoneRequest{"AnotherEnded", 2, true, {"onReceiveCurrentGameSate"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineTableTest, AppliedSnapshotReproducesTheHostsTableHash) {
  openOnline(Mode::OnlineRandom, 3, 1, 1, {{1, "Ann"}, {2, "Bea"}, {3, "Cem"}});
  seatAndDeal({1, 2, 3}, {}, pack(21));
  setHand(0, {"r1", "##", "b7"});
  setHand(1, {"g2", "g3"});
  setHand(2, {"y9", "r+", "b@", "g0"});
  setPile({"r5", "r6", "g6", "g8", "g@"}, CardColor::Green);
  table_->setGameDirection(GameConsts::GameDirection::AntiClockwise);
  table_->setCurTurn(2);
  table_->seat(1)->setMustDiscardCount(1);  // Bea drew and passes: the reverse on top does not skip
  const KeloData data = table_->getKeloData();
  EXPECT_EQ(data.currentPlayerID, 1);
  EXPECT_EQ(data.centerPileCards, (std::vector<std::string>{"g8", "g@"}));
  const std::string gameData = nlohmann::json(data).dump();
  const auto playerData = table_->getKeloPlayersData();
  const uint64_t hostHash = table_->tableHash(data.currentPlayerID);

  // Cem's client, which missed the game, applies the host's answer.
  room_.local = 3;
  for (auto& m : room_.members)
    m.isLocal = m.actorNumber == 3;
  openTableAs(Mode::OnlineRandom, 3);
  table_->mIsGameDataRequested = true;
  table_->onReceieveCurrentGameData(gameData, playerData, false);
  EXPECT_EQ(table_->seat(0)->mID, 3);
  EXPECT_EQ(codes(table_->seat(0)->mCards).size(), 4u);
  EXPECT_EQ(table_->seat(1)->mID, 1);
  EXPECT_EQ(table_->mDiscardPileCards.size(), 5u);
  EXPECT_EQ(table_->tableHash(data.currentPlayerID), hostHash) << table_->tableHashText(data.currentPlayerID);
  EXPECT_EQ(GameScene::hashHex(hostHash).size(), 16u);
  EXPECT_FALSE(table_->mIsRejoining);
  EXPECT_EQ(room_.count("playerRejoined 3"), 1);

  // An answer that does not parse changes nothing and is asked for again.
  const uint64_t applied = table_->tableHash(1);
  table_->onReceieveCurrentGameData("{not json", playerData, false);
  EXPECT_EQ(table_->tableHash(1), applied);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster 3"), 1);
}

TEST_F(OnlineTableTest, PrivateChatLinesUnreadMarkerAndPing) {
  openOnline(Mode::OnlinePrivate, 2, 1, 1, {{1, "Ann"}, {2, "Bea"}});
  seatAndDeal({1, 2}, {}, pack(2));
  EXPECT_TRUE(isShown(table_->mChatButton));
  table_->onReceiveChatMsg(2, "hello");
  table_->onReceiveChatMsg(1, "hi Bea");
  ASSERT_EQ(hud_->chatLines.size(), 2u);
  EXPECT_EQ(hud_->chatLines[0], "<align=left><color=#FFEB04>Bea: hello</color>\n");
  EXPECT_EQ(hud_->chatLines[1], "<align=right><color=#FFFFFF>hi Bea</color>\n");
  EXPECT_TRUE(isShown(table_->mChatNotification));
  EXPECT_EQ(playedCount("FX/MessagePing"), 2);
  table_->ShowChatWindow();
  EXPECT_FALSE(isShown(table_->mChatNotification));
  table_->onReceiveChatMsg(2, "again");
  EXPECT_FALSE(isShown(table_->mChatNotification));  // read while the window is open
  EXPECT_EQ(playedCount("FX/MessagePing"), 2);
}

TEST_F(OnlineTableTest, RandomTableChatShowsABubbleAtTheSendersSeat) {
  openOnline(Mode::OnlineRandom, 2, 1, 1, {{1, "Ann"}, {2, "Bea"}});
  seatAndDeal({1, 2}, {}, pack(2));
  table_->onReceiveChatMsg(1, "mine");
  table_->onReceiveChatMsg(2, "Well played!");
  auto* bea = componentOf<Profile>(table_->mPlayerProfiles[1]);
  auto* own = componentOf<Profile>(table_->mPlayerProfiles[0]);
  EXPECT_TRUE(isShown(bea->mChatPop));
  EXPECT_EQ(labelText(bea->mChatText), "Well played!");
  EXPECT_FALSE(isShown(own->mChatPop));
  EXPECT_TRUE(hud_->chatLines.empty());
  EXPECT_FALSE(isShown(table_->mChatNotification));
}

TEST_F(OnlineTableTest, PrivateRoomCodeDialogShareAndJoinButtons) {
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Create;
  GameConsts::PVT_ROOM_CODE = "4821";
  openOnline(Mode::OnlinePrivate, 2, 1, 1, {{1, "Ann"}});
  EXPECT_EQ(room_.count("CreatePrivateRoom 2"), 1);
  table_->showRoomCodeDlg();
  ASSERT_EQ(hud_->dialogs.size(), 1u);
  const auto& d = hud_->dialogs[0];
  EXPECT_EQ(d.title, Game::GetLocTxt(LKeys::SHARE));
  EXPECT_EQ(d.body, Game::GetLocTxt(LKeys::SHAREROOMCODE) + "\n<size=50>4821");
  EXPECT_EQ(d.no, Game::GetLocTxt(LKeys::JOIN));
  d.callback(false);
  EXPECT_EQ(labelText(table_->mNotificationText), Game::GetLocTxt(LKeys::WAITINGFORFRND2) + "\n<size=30>" +
                                                      Game::GetLocTxt(LKeys::ROOMCODE) + ": 4821");
  d.callback(true);
  ASSERT_EQ(hud_->shared.size(), 1u);
  EXPECT_NE(hud_->shared[0].find(Game::GetLocTxt(LKeys::SHAREBODY4) + " \"4821\""), std::string::npos);
  EXPECT_EQ(hud_->shared[0].rfind(Game::GetLocTxt(LKeys::HEY), 0), 0u);
  EXPECT_NE(labelText(table_->mNotificationText).find("<size=22>"), std::string::npos);
  GameConsts::PVT_ROOM_CODE.clear();
}

TEST_F(OnlineTableTest, JoiningAPrivateRoomByCodeAndAnnouncingWhoJoined) {
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Join;
  GameConsts::PVT_ROOM_CODE = "0615";
  openOnline(Mode::OnlinePrivate, 2, 2, 1, {{1, "Ann"}, {2, "Bea"}});
  EXPECT_EQ(room_.count("JoinRoom 0615"), 1);
  EXPECT_EQ(labelText(table_->mNotificationText), Game::GetLocTxt(LKeys::JOININGROOM));
  std::vector<std::string> notices;
  auto sub = Game::onGameNotificationEvent.Subscribe([&](const std::string& t) { notices.push_back(t); });
  room_.addMember(3, "Cem");
  table_->onNewPlayerJoinedRoom(3, false);
  harness_.Advance(2.4);
  EXPECT_TRUE(notices.empty());
  harness_.Advance(0.2);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "Cem " + Game::GetLocTxt(LKeys::JOINEDGAME));
  GameConsts::PVT_ROOM_CODE.clear();
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Create;
}

// The host (actor 1) at a 2-seat table with another human, in its own first turn.
class PauseTest : public OnlineTableTest {
 protected:
  void SetUp() override {
    openOnline(Mode::OnlineRandom, 2, 1, 1, {{1, "Ann"}, {2, "Bea"}});
    seatAndDeal({1, 2}, {}, pack(17));
    table_->setCurTurn(1);
    runUntilLocalCanPlay();
  }
  void away(double seconds) {
    table_->OnApplicationPause(true);
    wall_->Advance(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    table_->OnApplicationPause(false);
  }
};

TEST_F(PauseTest, ResumeWithinTheTurnContinuesWithoutCatchingUp) {
  away(10);
  EXPECT_EQ(room_.count("OnPaused 1"), 1);
  EXPECT_EQ(room_.count("OnPaused 0"), 1);
  EXPECT_EQ(room_.count("playerRejoined 1"), 1);
  EXPECT_TRUE(table_->seat(0)->mIsActive);
  EXPECT_TRUE(table_->mCanPlay);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster"), 0);
}

TEST_F(PauseTest, ResumeAfterTheTurnRanOutAsksForTheRunningTable) {
  room_.master = 2;  // the room handed the host role on while this client was away
  away(25);
  EXPECT_FALSE(table_->mCanPlay);
  EXPECT_EQ(hud_->rejoinPanel, Game::GetLocTxt(LKeys::MINREJOIN));
  EXPECT_FALSE(room_.canReceiveRPC());
  harness_.Advance(2.1);
  EXPECT_EQ(room_.count("getCurrentStateFromMaster 1"), 1);
  EXPECT_TRUE(table_->mIsRejoining);
}

TEST_F(PauseTest, ResumeAfterTheBackgroundLimitEndsTheTable) {
  room_.allOthersPaused = true;
  for (auto& p : table_->mPlayers)
    p->mIsActive = false;
  away(1900);
  harness_.Advance(2.1);
  ASSERT_FALSE(hud_->dialogs.empty());
  EXPECT_EQ(hud_->dialogs.back().body, Game::GetLocTxt(LKeys::TIMEOUTMSG));
  hud_->dialogs.back().callback(true);
  EXPECT_EQ(room_.count("DisconnectFromRoomService"), 1);
  EXPECT_TRUE(hud_->wentToMenu);
}

// Plays the first game to its end (the other seat empties its hand) and runs to the countdown's end.
class CountdownTest : public OnlineTableTest {
 protected:
  void endGame(const std::vector<std::pair<int, std::string>>& members, const std::vector<int>& ids,
               const std::vector<std::string>& fillers, int local = 1) {
    openOnline(Mode::OnlineRandom, 2, local, 1, members);
    seatAndDeal(ids, fillers, pack(6));
    room_.sent.clear();
    table_->setCurTurn(ids[1]);
    setHand(1, {});
    table_->onTurnOver(true, false);
  }
};

TEST_F(CountdownTest, HostDealsTheNextGameOfTwoHumans) {
  endGame({{1, "Ann"}, {2, "Bea"}}, {1, 2}, {});
  harness_.Advance(11.5);
  EXPECT_EQ(room_.count("shareDeck"), 0);
  ASSERT_TRUE(harness_.RunUntil([&] { return room_.count("shareDeck 1") == 1; }, 2));
  EXPECT_FALSE(room_.leaveRoomFlag);
}

TEST_F(CountdownTest, HostsDeckDuringTheCountdownStartsThePaidGameAtOnce) {
  endGame({{1, "Ann"}, {2, "Bea"}}, {1, 2}, {}, 2);
  harness_.Advance(4);
  ASSERT_EQ(hud_->CurrentScreen(), ui_screens::GameOverScreen);
  const int coins = PlayerPreference::coins();
  table_->onRecvdDeckFromMaster(pack(30));
  EXPECT_EQ(PlayerPreference::coins(), coins - 100);
  EXPECT_EQ(hud_->CurrentScreen(), ui_screens::GameplayScreen);
  ASSERT_TRUE(harness_.RunUntil([&] { return !table_->mDiscardPileCards.empty(); }, 5));
  harness_.Advance(12);  // the countdown does not come back to charge again
  EXPECT_EQ(PlayerPreference::coins(), coins - 100);
  EXPECT_EQ(room_.count("shareDeck"), 0);
}

TEST_F(CountdownTest, RandomTableWithAComputerSeatMovesToANewRoom) {
  endGame({{1, "Ann"}}, {1, 31}, {"Kofi"});
  ASSERT_TRUE(harness_.RunUntil([&] { return room_.count("leaveGameAndJoinNewRoom") == 1; }, 13));
  EXPECT_TRUE(room_.leaveRoomFlag);
  EXPECT_EQ(room_.count("shareDeck"), 0);
}

// A client asks for the running table between two games (back from a pause at the result, restarted
// with its seat kept) and gets the host's finished table. It waits for the next deck as the host does:
// the host's deck is dealt, and a client that becomes the host deals the next game itself.
struct BetweenGames {
  const char* name;
  double askAfter;  // seconds from the result to the host's answer
  bool restarted;   // the answer reaches a table that was never seated (a restarted process)
  bool hostLeaves;  // the host goes after its answer, and this client takes the role
};

class BetweenGamesTest : public CountdownTest, public ::testing::WithParamInterface<BetweenGames> {};

TEST_P(BetweenGamesTest, TheFinishedTableLeavesTheNextDealToCome) {
  const auto& c = GetParam();
  endGame({{1, "Ann"}, {2, "Bea"}}, {1, 2}, {}, 2);
  harness_.Advance(c.askAfter);
  // This table is where the host's stands, so its record is the host's answer.
  const std::string gameData = nlohmann::json(table_->getKeloData()).dump();
  const std::vector<std::string> seats = table_->getKeloPlayersData();
  if (c.restarted) openTableAs(Mode::OnlineRandom, 2);
  table_->mIsRejoining = true;
  table_->onReceieveCurrentGameData(gameData, seats, false);
  ASSERT_EQ(table_->mPlayers.size(), 2u);
  EXPECT_FALSE(table_->mIsRejoining);
  EXPECT_EQ(room_.count("playerRejoined 2"), 1);
  room_.sent.clear();
  if (!c.hostLeaves) {
    table_->onRecvdDeckFromMaster(pack(30));
    EXPECT_TRUE(harness_.RunUntil([&] { return !table_->mDiscardPileCards.empty(); }, 10))
        << "the host's next deck was not dealt";
    return;
  }
  room_.removeMember(1);
  room_.master = 2;
  table_->onMasterClientSwitched();
  EXPECT_TRUE(harness_.RunUntil([&] { return room_.count("shareDeck") == 1; }, 15))
      << "the new host never dealt";
}

INSTANTIATE_TEST_SUITE_P(Answers, BetweenGamesTest,
                         ::testing::Values(BetweenGames{"AfterTheCountdownTheHostDeals", 14, false, false},
                                           BetweenGames{"AfterTheCountdownANewHostDeals", 14, false, true},
                                           BetweenGames{"DuringTheCountdownANewHostDeals", 4, false, true},
                                           BetweenGames{"RestartedTheHostDeals", 14, true, false},
                                           BetweenGames{"RestartedANewHostDeals", 14, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the new room the table is seated afresh, as one that has just opened: it takes no message of that
// room before its seat list, and a room that fills starts at once instead of waiting out the room wait.
TEST_F(CountdownTest, TableMovedToANewRoomIsSeatedAfreshThere) {
  endGame({{1, "Ann"}}, {1, 31}, {"Kofi"});
  ASSERT_TRUE(harness_.RunUntil([&] { return room_.count("leaveGameAndJoinNewRoom") == 1; }, 13));
  // What the room layer does on "leaveGameAndJoinNewRoom": the table is cleared, then searches again.
  table_->clearForNewRoom();
  room_.members.clear();
  room_.addMember(1, "Ann");
  room_.open = true;
  room_.sent.clear();
  table_->onStart();
  EXPECT_EQ(room_.count("JoinRandomRoom"), 1);
  EXPECT_TRUE(table_->mPlayers.empty());
  EXPECT_FALSE(room_.canReceiveRPC());
  room_.addMember(2, "Bea");
  table_->onNewPlayerJoinedRoom(2, false);
  harness_.Advance(2.5);
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  EXPECT_EQ(room_.initIds, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace ruvo
