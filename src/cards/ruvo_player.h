// The record of one seat: who sits there, the hand, the per-turn counters the turn flow consults, the
// shout bookkeeping, the stake and the link to the seat's profile widget.
#pragma once

#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/kelo_data.h"
#include "cards/seat_widget.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ruvo {

using CardRef = engine::Handle<Card>;

class RuvoPlayer {
 public:
  enum class PlayerState {
    Begin = 0,
    CardTakenFromDeck = 1,
    CardDiscardedToCP = 2,
    MadeMatch = 3,
    CanEndGame = 4,
    TurnEnded = 5,
    ShowingResult = 6,
    DealingCards = 7,
    PassedTurn = 8,
    SettingTurn = 9,
    StartNewGame = 10,
  };

  PlayerState mPlayingState = PlayerState::Begin;
  int mID = 0;
  int mSeatID = 0;
  bool mIsTakenFromDeck = false;
  bool mRuvoActivated = false;
  int mRuvoPenalty = 0;
  std::string mBackendId;
  int mustDiscardCount = 0;
  int mRoomPlayer = -1;  // the room member's actor number behind the seat (online); -1 for none
  engine::Color mColor = engine::Color::White();
  bool mIsActive = true;
  bool mIsAI = false;
  std::string mName;
  engine::Handle<SeatWidget> mProfile;
  int mBetAmount = 0;
  int mGuestProfID = 0;
  int mScore = 0;
  bool mConnected = false;
  std::vector<CardRef> mCards;
  int mTimeoutCount = 0;

  // The property form of mustDiscardCount: a negative value stores 0.
  int mMustDiscardCount() const { return mustDiscardCount; }
  void setMustDiscardCount(int value) { mustDiscardCount = value < 0 ? 0 : value; }

  void addCard(Card* card, int index = -1);
  void removeCard(const Card* card, int index = -1);
  void removeCards(const std::vector<CardRef>& cards);
  bool isHandEmpty() const { return mCards.empty(); }
  int cardCount() const { return static_cast<int>(mCards.size()); }
  void destroyCards();
  void selectCard(Card* inCard);
  std::vector<CardRef> getSelectedCards() const;
  void clearSelection();
  // For each code, trimmed of surrounding white space, the first not yet taken hand card with exactly that
  // code; codes with no such card are skipped.
  std::vector<CardRef> getCards(const std::vector<std::string>& cards) const;
  std::vector<std::string> cardCodes() const;

  void resetForNewTurn();
  bool isRuvoState(const Card* topCard, CardColor color) const;
  // The colour the hand holds most of; ties to the first of Red, Green, Blue, Yellow; Red for no colour.
  CardColor getMaxColor() const;
  KeloPlayer getSerializableData() const;

  // Profile widget operations; each does nothing without a widget.
  void updateProfileInfo();
  void updateProfileInfo(const std::string& nameStr, const std::string& accountId,
                         const std::string& avatarUrl, bool isFakeOnline, int betAmount, bool forcePull);
  void updateProfile(const std::string& name, int profId);
  void hide();
  void updateCardCount();
  void updateScore() {}
  void hideScore();
  void showBetAnim();
  void showPass();
  void showActionAnim(CardType cardType);
  void showChatMessage(const std::string& msg);
};

}  // namespace ruvo
