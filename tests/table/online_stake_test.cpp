// What an online table asks of the backend's currency: one stake for every game dealt (however often the
// table is seated before the deal), the table's stakes for a win, and nothing for a rejoin or a countdown.
// The profile is backend-tracked here, so every coin change is a currency request the test records.
#include "online_fixture.h"

namespace ruvo {
namespace {

using Mode = Game::PlayModes;

class OnlineStakeTest : public testing::OnlineTableFixture {
 protected:
  // Opens a two-seat table of Ann (actor 1, the host) and Bea (actor 2) as `local`, its coins tracked by
  // the backend.
  void open(int local) {
    openOnline(Mode::OnlineRandom, 2, local, 1, {{1, "Ann"}, {2, "Bea"}});
    trackCoinsOnline();
  }
  void trackCoinsOnline() {
    PlayerProfile::context.skinIsOnline = true;
    PlayerProfile::context.connected = [] { return true; };
    Currency::backendRequest = [this](int amount, bool add) { requests_.push_back(add ? amount : -amount); };
    PlayerProfile::InitCurrency(1000);
  }
  void TearDown() override {
    Currency::backendRequest = nullptr;
    PlayerProfile::resetForTests();
    OnlineTableFixture::TearDown();
  }
  // Ends the running game with `winnerSeat` emptying its hand, and runs to the result's completion.
  void endGame(int winnerSeat) {
    table_->setCurTurn(table_->seat(winnerSeat)->mID);
    setHand(winnerSeat, {});
    table_->onTurnOver(true, false);
    harness_.Advance(2);
  }
  std::vector<int> requests_;  // + added, − subtracted, in the order sent
};

TEST_F(OnlineStakeTest, AGuestPaysWhenTheHostsDeckIsDealtOnceAGame) {
  open(2);
  table_->initRoomPlayerList({1, 2}, {}, {}, {}, false);
  EXPECT_TRUE(requests_.empty()) << "seated, not dealt";
  table_->onRecvdDeckFromMaster(pack(3));
  EXPECT_EQ(requests_, (std::vector<int>{-100}));
  table_->onRecvdDeckFromMaster(pack(4));  // a second deck for the same game is ignored
  EXPECT_EQ(requests_, (std::vector<int>{-100}));
  EXPECT_EQ(PlayerProfile::totalCoins(), 900);
}

TEST_F(OnlineStakeTest, TheHostSeatsTwiceAndPaysForItsDealOnce) {
  open(1);
  table_->invokeInitPlayers();                                   // seats and sends the list
  table_->initRoomPlayerList(room_.initIds, {}, {}, {}, false);  // its own copy: seats and deals
  ASSERT_EQ(room_.count("shareDeck 0"), 1);
  EXPECT_TRUE(requests_.empty());
  table_->onRecvdDeckFromMaster(room_.sharedDeck);
  EXPECT_EQ(requests_, (std::vector<int>{-100}));
}

TEST_F(OnlineStakeTest, ANewHostBeforeTheDealSeatsTheTableAgainWithoutPaying) {
  open(2);
  table_->initRoomPlayerList({1, 2}, {}, {}, {}, false);
  room_.master = 2;  // Ann's client went quiet before it dealt; the room is still full
  table_->onMasterClientSwitched();
  ASSERT_EQ(room_.count("initPlayerList"), 1);
  table_->initRoomPlayerList(room_.initIds, {}, {}, {}, false);
  ASSERT_EQ(room_.count("shareDeck"), 1);
  EXPECT_TRUE(requests_.empty());
  table_->onRecvdDeckFromMaster(room_.sharedDeck);
  EXPECT_EQ(requests_, (std::vector<int>{-100}));
}

struct ResultCase {
  const char* what;
  int winnerSeat;
  std::vector<int> afterResult;  // the requests once the result is shown
};

class OnlineStakeResultTest : public OnlineStakeTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(OnlineStakeResultTest, AWinPaysTheTablesStakesAndTheNextGameIsPaidWhenItIsDealt) {
  const ResultCase& c = GetParam();
  open(2);
  seatAndDeal({1, 2}, {}, pack(6));
  endGame(c.winnerSeat);
  EXPECT_EQ(requests_, c.afterResult);
  harness_.Advance(12);  // the countdown ends: the host deals next, nothing is paid yet
  EXPECT_EQ(requests_, c.afterResult);
  table_->onRecvdDeckFromMaster(pack(7));
  auto paid = c.afterResult;
  paid.push_back(-100);
  EXPECT_EQ(requests_, paid);
}

INSTANTIATE_TEST_SUITE_P(Results, OnlineStakeResultTest,
                         ::testing::Values(ResultCase{"ThisPlayerWins", 0, {-100, 200}},
                                           ResultCase{"TheOtherPlayerWins", 1, {-100}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(OnlineStakeTest, ARejoinerCaughtUpByTheHostsSnapshotPaysNothingAgain) {
  open(1);
  seatAndDeal({1, 2}, {}, pack(21));
  const std::string gameData = nlohmann::json(table_->getKeloData()).dump();
  const auto playerData = table_->getKeloPlayersData();
  // Bea's client started again within her time to live: a fresh table, caught up by Ann's snapshot.
  room_.local = 2;
  for (auto& m : room_.members)
    m.isLocal = m.actorNumber == 2;
  openTableAs(Mode::OnlineRandom, 2);
  requests_.clear();
  trackCoinsOnline();
  table_->mIsGameDataRequested = true;
  table_->onReceieveCurrentGameData(gameData, playerData, false);
  ASSERT_EQ(table_->seat(0)->mID, 2);
  ASSERT_TRUE(table_->mIsDeckRecvd);
  EXPECT_TRUE(requests_.empty());
}

}  // namespace
}  // namespace ruvo
