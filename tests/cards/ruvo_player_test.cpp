/*
 * Checks a player's hand and turn state: choosing a colour, finding, selecting and removing cards,
 * the two-card shout state and what a new turn clears. The fixture's give fills a hand from card
 * codes and make builds a single card. The last test turns a player into a KeloPlayer, sends it
 * through JSON and back, and then reads KeloData from malformed and from partial text.
 */
#include "cards/ruvo_player.h"

#include "card_fixture.h"
#include "platform/engine/json.h"

namespace ruvo {
namespace {

using RuvoPlayerTest = testing::CardFixture;

TEST_F(RuvoPlayerTest, MustDiscardCountNeverGoesNegative) {
  RuvoPlayer p;
  p.setMustDiscardCount(-1);
  EXPECT_EQ(p.mMustDiscardCount(), 0);
  p.setMustDiscardCount(2);
  EXPECT_EQ(p.mustDiscardCount, 2);
}

TEST_F(RuvoPlayerTest, MaxColourTiesGoToTheFirstColour) {
  // The cards ## and ** count for no colour, and a hand of nothing else gives Red. Ties follow the
  // order of the colours, not of the hand: b1 and r3 tie at one card each and Red wins although b1
  // comes first.
  struct Case {
    std::vector<std::string> hand;
    CardColor expected;
  } cases[] = {
      {{"r1", "b2", "b3", "r4"}, CardColor::Red},
      {{"g1", "y2", "y3"}, CardColor::Yellow},
      {{"##", "b1"}, CardColor::Blue},
      {{"##", "b1", "r3"}, CardColor::Red},
      {{"##", "**"}, CardColor::Red},
  };
  for (const auto& c : cases) {
    RuvoPlayer p;
    give(p, c.hand);
    EXPECT_EQ(p.getMaxColor(), c.expected) << c.hand.size();
  }
}

TEST_F(RuvoPlayerTest, GetCardsTrimsAndTakesEachCardOnce) {
  RuvoPlayer p;
  give(p, {"r5", "g2"});
  // Four codes give two cards: the second r5 finds no further r5 in the hand, and y9 is not held.
  const auto found = p.getCards({" r5", "r5", "y9", "g2 "});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->mCardStr, "r5");
  EXPECT_EQ(found[1]->mCardStr, "g2");
}

TEST_F(RuvoPlayerTest, ShoutStateNeedsExactlyTwoCardsOneOfThemPlayable) {
  Card* top = make("r5");
  RuvoPlayer three, twoDead, twoLive;
  // All three cards could be played on a red r5, so the number of cards alone makes this false.
  give(three, {"r1", "r2", "r3"});
  // Neither card is red or a 5, so the right number of cards is not enough.
  give(twoDead, {"g1", "b2"});
  give(twoLive, {"g1", "r2"});
  EXPECT_FALSE(three.isRuvoState(top, CardColor::Red));
  EXPECT_FALSE(twoDead.isRuvoState(top, CardColor::Red));
  EXPECT_TRUE(twoLive.isRuvoState(top, CardColor::Red));
}

TEST_F(RuvoPlayerTest, ResetForNewTurnClearsTheTurnCountersOnly) {
  RuvoPlayer p;
  p.mustDiscardCount = 1;
  p.mIsTakenFromDeck = p.mRuvoActivated = true;
  p.mRuvoPenalty = 2;
  p.mTimeoutCount = 3;
  p.mPlayingState = RuvoPlayer::PlayerState::PassedTurn;
  p.resetForNewTurn();
  EXPECT_EQ(p.mustDiscardCount, 0);
  EXPECT_FALSE(p.mIsTakenFromDeck);
  EXPECT_FALSE(p.mRuvoActivated);
  EXPECT_EQ(p.mRuvoPenalty, 0);
  // Timeouts add up across turns, and the playing state also stays as it was, so code that starts
  // a turn must set that state itself if it needs another one.
  EXPECT_EQ(p.mTimeoutCount, 3);
  EXPECT_EQ(p.mPlayingState, RuvoPlayer::PlayerState::PassedTurn);
}

TEST_F(RuvoPlayerTest, SelectionAndRemoval) {
  RuvoPlayer p;
  give(p, {"r1", "g2", "b3"});
  p.selectCard(p.mCards[1].Get());
  auto selected = p.getSelectedCards();
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0]->mCardStr, "g2");
  p.clearSelection();
  EXPECT_TRUE(p.getSelectedCards().empty());
  p.removeCard(p.mCards[0].Get());
  // Removal keeps the order of the remaining cards.
  EXPECT_EQ(p.cardCodes(), (std::vector<std::string>{"g2", "b3"}));
  p.destroyCards();
  EXPECT_TRUE(p.isHandEmpty());
}

TEST_F(RuvoPlayerTest, SerializedSeatAndTable) {
  RuvoPlayer p;
  p.mName = "Ava";
  p.mID = 32;
  p.mGuestProfID = 12;
  p.mBetAmount = 500;
  give(p, {"g4", "##"});
  const KeloPlayer k = p.getSerializableData();
  EXPECT_EQ(k.numOfCards, 2);
  EXPECT_EQ(k.cards, (std::vector<std::string>{"g4", "##"}));
  // The seat is not simply mID, which is 32 here.
  EXPECT_EQ(k.seatId, 0);
  const std::string text = engine::ToJson(k);
  // The value of mGuestProfID is written under the name profileId, so renaming it would break the
  // exchange format.
  EXPECT_NE(text.find("\"profileId\":12"), std::string::npos);
  auto back = engine::FromJson<KeloPlayer>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Ava");
  EXPECT_EQ(back->cards, k.cards);

  KeloData empty;
  auto j = engine::Json::parse(engine::ToJson(empty));
  EXPECT_TRUE(j["centerPileCards"].empty());
  EXPECT_EQ(j["currentPlayerID"], -1);
  // Outside text of the wrong shape is refused, never thrown.
  EXPECT_FALSE(engine::FromJson<KeloData>("{\"deck\": 5}"));
  EXPECT_FALSE(engine::FromJson<KeloData>("not json"));
  // Fields absent from the text keep their defaults, so partial text is accepted while a field of
  // the wrong type is refused.
  auto partial = engine::FromJson<KeloData>("{\"deckPtr\": 7}");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->deckPtr, 7);
  EXPECT_EQ(partial->currentPlayerID, -1);
}

}  // namespace
}  // namespace ruvo
