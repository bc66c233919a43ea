// An online table on the virtual clock against a scripted room: FakeRoom answers the table's questions
// from plain fields and records every message the table sends, so a test plays the other clients by
// calling the table's receiving methods.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/time.h"
#include "table_fixture.h"

namespace ruvo::testing {

struct FakeRoom : TableNetwork {
  int local = 1;
  int master = 1;
  int maxSeats = 2;
  std::vector<RoomMember> members;
  bool open = true;
  // The service's confirmation of a close comes when the test sets `open` (as it does after the joins the
  // service accepted before the close), not at once.
  bool closeWaitsForService = false;
  bool allOthersPaused = false;
  bool leaveRoomFlag = false;
  std::vector<int> pendingRequests;  // ids with an unanswered request for the running table
  int endedTurn = -1;                // the player whose "turnOver" came with no "setTurn" after it
  bool turnNamed = false;            // a "setTurn" since the deal, sent or received
  GameScene* table = nullptr;

  // What the table sent, as one line per message ("setTurn 2", "turnOver 1", ...).
  std::vector<std::string> sent;
  std::vector<int> initIds;
  std::vector<std::string> initNames;
  std::vector<std::string> sharedDeck;
  std::vector<std::string> chat;

  void addMember(int actor, const std::string& name, int avatar = 1, int bet = 100) {
    RoomMember m;
    m.actorNumber = actor;
    m.isLocal = actor == local;
    m.profile = PlayerProfileCC(name, "backend" + std::to_string(actor), avatar, 1000, bet);
    members.push_back(m);
  }
  void removeMember(int actor) {
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const RoomMember& m) { return m.actorNumber == actor; }),
                  members.end());
  }
  RoomMember* member(int actor) {
    for (auto& m : members)
      if (m.actorNumber == actor) return &m;
    return nullptr;
  }
  int count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  void log(std::string line) { sent.push_back(std::move(line)); }

  bool canReceiveRPC() const override {
    return table && !table->mPlayers.empty() && table->mPlayers[0]->mIsActive && !table->mIsRejoining;
  }
  bool amIMaster() const override { return local == master; }
  int endedTurnAwaitingSuccessor() const override { return endedTurn; }
  bool firstTurnNamed() const override { return turnNamed; }
  int localActorNumber() const override { return local; }
  int masterActorNumber() const override { return master; }
  bool isAllOthersAreAI() const override {
    if (!table) return false;
    for (const auto& p : table->mPlayers)
      if (p->mSeatID != 0 && !p->mIsAI) return false;
    return true;
  }
  void onDiscardSlotTap(int id, const std::string& slot, const std::string& card, int color) override {
    log("discardSlotTap " + std::to_string(id) + " " + slot + " " + card + " " + std::to_string(color));
  }
  void onColorChanged(int color) override { log("colorChanged " + std::to_string(color)); }
  void onDeckTapByPlayer(int id) override { log("deckTapByPlayer " + std::to_string(id)); }
  void onPassByPlayer(int id) override { log("passByPlayer " + std::to_string(id)); }
  void onEndTurnTap(int id, int penalty) override {
    log("endTurnTap " + std::to_string(id) + " " + std::to_string(penalty));
  }
  void onTurnOver(int cur, int, bool) override { log("turnOver " + std::to_string(cur)); }
  void onSetTurn(int id) override {
    turnNamed = true;
    log("setTurn " + std::to_string(id));
  }
  void onPlayerShoutsRuvo(int id, int forId) override {
    log("playerShoutsRuvo " + std::to_string(id) + " " + std::to_string(forId));
  }
  void attachTable(GameScene* t, bool) override { table = t; }
  void JoinRandomRoom() override { log("JoinRandomRoom"); }
  void JoinRoom(const std::string& code) override { log("JoinRoom " + code); }
  void CreatePrivateRoom(int seats) override { log("CreatePrivateRoom " + std::to_string(seats)); }
  std::vector<RoomMember> players() const override { return members; }
  int maxPlayers() const override { return maxSeats; }
  bool isRoomOpen() const override { return open; }
  void closeRoom() override {
    if (!closeWaitsForService) open = false;
    log("closeRoom");
  }
  bool isJoinNewForNewGame() const override { return leaveRoomFlag; }
  void setLeaveRoom() override {
    leaveRoomFlag = true;
    log("leaveRoom");
  }
  bool isAllOthersArePaused() const override { return allOthersPaused; }
  void makeMeMasterClient() override { log("makeMeMasterClient"); }
  void onInitPlayerList(const std::vector<int>& ids, const std::vector<std::string>& names,
                        const std::vector<int>&, const std::vector<int>&) override {
    initIds = ids;
    initNames = names;
    log("initPlayerList");
  }
  void onSendNumOfPlayers(int n) override { log("sendNumOfPlayers " + std::to_string(n)); }
  void onShareDeck(int round, const std::vector<std::string>& deck) override {
    sharedDeck = deck;
    log("shareDeck " + std::to_string(round));
  }
  bool hasGameRequests() const override { return !pendingRequests.empty(); }
  void processGameDataRequests() override {
    pendingRequests.clear();
    log("onReceiveCurrentGameSate");
  }
  bool hasGameRequestFrom(int id) const override {
    return std::find(pendingRequests.begin(), pendingRequests.end(), id) != pendingRequests.end();
  }
  // Like the room manager: sent once until answered.
  void forceSwitchMaster() override { log("forceSwitchMaster"); }
  void getCurrentStateFromMaster(int from) override {
    if (!table || table->mIsGameDataRequested) return;
    table->mIsGameDataRequested = true;
    log("getCurrentStateFromMaster " + std::to_string(from));
  }
  void onPlayerRejoined(int id) override { log("playerRejoined " + std::to_string(id)); }
  void OnPaused(bool paused) override { log(std::string("OnPaused ") + (paused ? "1" : "0")); }
  void onLeaveAndJoinNewRoom() override { log("leaveGameAndJoinNewRoom"); }
  void DisconnectFromRoomService(bool) override { log("DisconnectFromRoomService"); }
  void leaveRoomLeftOut() override { log("leaveRoomLeftOut"); }
  void SendMessageToRoomChat(const std::string& text) override { chat.push_back(text); }
};

class OnlineTableFixture : public TableFixture {
 protected:
  // Opens an online table of `seats` as actor `local` with the given room members (actor, name); the
  // table has joined the room but is not seated.
  void openOnline(Game::PlayModes mode, int seats, int local, int master,
                  const std::vector<std::pair<int, std::string>>& members) {
    room_.local = local;
    room_.master = master;
    room_.maxSeats = seats;
    for (const auto& [actor, name] : members)
      room_.addMember(actor, name);
    TableNetwork::current = &room_;
    wall_ = std::make_shared<engine::FakeWallClock>(std::chrono::system_clock::time_point{} +
                                                    std::chrono::hours(24 * 365 * 50));
    harness_.GetEngine().SetWallClock(wall_);
    openTableAs(mode, seats);
  }

  void openTableAs(Game::PlayModes mode, int seats) {
    openTable(seats);
    Game::SetGameMode(mode);
    // The fixture loaded the table offline; load it again in the online mode.
    auto& e = harness_.GetEngine();
    e.Scenes().LoadScene(Game::GAMESCENENAME);
    table_ = findGameScene(e.Scenes());
    harness_.Frames(2);
    hud_ = dynamic_cast<HeadlessTableHud*>(table_->mHud);
  }

  void TearDown() override {
    TableNetwork::current = nullptr;
    TableFixture::TearDown();
  }

  // Seats the table from the host's list and deals `deckList` (a whole pack), then runs to the first
  // turn's start (the host's "setTurn" is delivered when this client sent it or the test gives it).
  void seatAndDeal(const std::vector<int>& ids, const std::vector<std::string>& fillerNames,
                   const std::vector<std::string>& deckList) {
    table_->initRoomPlayerList(ids, fillerNames, std::vector<int>(fillerNames.size(), 2),
                               std::vector<int>(fillerNames.size(), 100), false);
    table_->onRecvdDeckFromMaster(deckList);
    ASSERT_TRUE(harness_.RunUntil([&] { return !table_->mDiscardPileCards.empty(); }, 10));
    harness_.Advance(1);
  }

  static std::vector<std::string> pack(unsigned seed) {
    engine::Random r(seed);
    auto codes = deck_rules::shuffle(deck_rules::buildCodes(1), r);
    deck_rules::applyFirstCardGuarantee(codes, GameConsts::NUM_OF_PLAYERS);
    return codes;
  }

  // The move a client of that seat would send for a card it holds that fits the pile, if any.
  std::string playableCard(int seat) {
    for (const auto& c : table_->seat(seat)->mCards)
      if (c && !c->isAnyWild() && KELO::canPlay(*c, table_->getTopCardInCenterPile(), table_->mRunningColor))
        return c->mCardStr;
    return "";
  }

  FakeRoom room_;
  std::shared_ptr<engine::FakeWallClock> wall_;
  HeadlessTableHud* hud_ = nullptr;
};

}  // namespace ruvo::testing
