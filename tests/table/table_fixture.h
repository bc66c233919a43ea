// A headless offline table on the virtual clock (60 frames a second), with helpers that lay out hands,
// the pile and the deck for one turn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/audio_device.h"
#include "common/sound_manager.h"
#include "common/toast.h"
#include "platform/engine/harness.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"

namespace ruvo::testing {

// Tests call openTable first: table_ is null until then, and the helpers for hands, pile, deck and
// turns go through it.
class TableFixture : public ::testing::Test {
 protected:
  // Much of the state set here is static and outlives a test, so it is set afresh for each table.
  // Preferences are bound before they are written, and the observers are in place before the scene
  // loads. The skin goes back to 0, so a test that wants another one sets it after this call.
  void openTable(int seats, int coins = 1000, int stake = 100) {
    auto& e = harness_.GetEngine();
    e.MakeCurrent();
    PlayerProfile::resetForTests();
    PlayerPreference::bind(&e.Prefs());
    PlayerPreference::firstLaunchSetup();
    PlayerPreference::setCoins(coins);
    PlayerPreference::setPlayerBet(stake);
    GameConsts::PLAYER_BET_AMOUNT = stake;
    GameConsts::NUM_OF_PLAYERS = seats;
    Game::SetGameMode(Game::PlayModes::Offline);
    Game::skinIndex = 0;
    audio_ = std::make_shared<NullAudioDevice>();
    SoundManager::setDevice(audio_);
    Toasts::observer = [this](const std::string& m) { toasts_.push_back(m); };
    turnSub_ = GameScene::onTurnStarted.Subscribe([this](int seat) {
      turnSeats_.push_back(seat);
      turnTimes_.push_back(now());
    });
    registerGameScene(e.Scenes());
    e.Scenes().LoadScene(Game::GAMESCENENAME);
    table_ = findGameScene(e.Scenes());
    ASSERT_NE(table_, nullptr);
  }

  // Both statics point into this fixture: the observer captures it, and the preferences belong to
  // its engine. They have to be cleared before the fixture is destroyed.
  void TearDown() override {
    Toasts::observer = nullptr;
    PlayerPreference::bind(nullptr);
  }

  // Runs until the local player may act in the first turn of the table's first game.
  void waitForFirstTurn() {
    // The fatal assertion needs a function returning void, and it ends this helper only, not the
    // calling test.
    ASSERT_TRUE(harness_.RunUntil([&] { return table_->mCurPlayerIndex == 0 && table_->mCanPlay; }, 10));
  }

  double now() { return harness_.GetEngine().Time().time; }

  // Seat is an index from 0 to 3, in the order local, left, top, right.
  engine::GameObject* holder(int seat) {
    static const char* kNames[] = {"PlayerCards", "LeftCards", "TopCards", "RightCards"};
    return table_->GetGameObject().FindChild(kNames[seat]);
  }

  Card* makeCard(const std::string& code, engine::GameObject& parent) {
    auto* card = buildDefaultCardObject(parent)->GetComponent<Card>();
    card->setCode(code);
    card->GetGameObject().SetName(code);
    return card;
  }

  // Replaces the whole hand with newly built cards. They are not taken from the deck, so the
  // number of cards on the table can change.
  void setHand(int seat, const std::vector<std::string>& codes) {
    RuvoPlayer* p = table_->seat(seat);
    p->destroyCards();
    for (const auto& code : codes) {
      Card* c = makeCard(code, *holder(seat));
      c->mSource = seat == 0 ? CardSource::Player : CardSource::Oppnt;
      if (seat == 0) c->turnFaceUp();
      p->addCard(c);
    }
  }

  // The last code becomes the top card. The running colour is given separately and need not match
  // it, as when a pile ending in g9 is played as yellow.
  void setPile(const std::vector<std::string>& codes, CardColor running) {
    for (auto& c : table_->mDiscardPileCards)
      if (c) engine::Destroy(&c->GetGameObject());
    table_->mDiscardPileCards.clear();
    for (const auto& code : codes) {
      Card* c = makeCard(code, *table_->mCenterPileSlots[0].Get());
      c->mSource = CardSource::CenterPile;
      table_->mDiscardPileCards.push_back(c->HandleAs<Card>());
    }
    table_->mRunningColor = running;
  }

  void setDeck(const std::vector<std::string>& undrawn) { table_->deck()->setDeck(undrawn); }

  void startTurn(int seat) {
    // The log is cleared before setCurTurn, which records its own turn there. Clearing it
    // afterwards would drop that entry and leave consumed_ one too high.
    turnSeats_.clear();
    turnTimes_.clear();
    consumed_ = 1;  // entry 0 is the turn started here
    table_->setCurTurn(table_->seat(seat)->mID);
  }

  // The seat of the next turn not yet looked at since startTurn, running the table until it starts
  // (turns handed on inside a call, such as a pass, count as well).
  int runToNextTurn(double maxSeconds = 15) {
    EXPECT_TRUE(harness_.RunUntil([&] { return turnSeats_.size() > consumed_; }, maxSeconds));
    // With a log of {0, 1} and consumed_ at 1 this returns seat 1 and moves consumed_ to 2, so the
    // next call waits for a third entry. It returns -1 if time runs out.
    return turnSeats_.size() > consumed_ ? turnSeats_[consumed_++] : -1;
  }

  void runUntilLocalCanPlay() {
    ASSERT_TRUE(harness_.RunUntil([&] { return table_->mCanPlay && table_->mCurPlayerIndex == 0; }, 5));
  }

  // A card whose object is gone is listed as "?", which keeps the length and order of the result.
  std::vector<std::string> codes(const std::vector<CardRef>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards)
      out.push_back(c ? c->mCardStr : "?");
    return out;
  }

  // Looks for the exact text among the toasts since the fixture was made; startTurn does not clear
  // them.
  bool toastSeen(const std::string& text) {
    for (const auto& t : toasts_)
      if (t == text) return true;
    return false;
  }

  int playedCount(const std::string& clip) {
    int n = 0;
    for (const auto& p : audio_->played)
      n += p.clip == clip;
    return n;
  }

  engine::Harness harness_;
  GameScene* table_ = nullptr;
  std::shared_ptr<NullAudioDevice> audio_;
  std::vector<std::string> toasts_;
  std::vector<int> turnSeats_;
  std::vector<double> turnTimes_;
  size_t consumed_ = 1;
  // Declared last, so it is destroyed before the vectors its callback writes to.
  engine::Subscription turnSub_;
};

}  // namespace ruvo::testing
