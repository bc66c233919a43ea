// Turns card codes into card objects and moves them: staggered deals from the deck to the seats, the
// local hand's grouped sort and layout, flights onto the center pile with a random tilt, and hands and
// pile rebuilt from a snapshot. Reports the end of a deal through the caller's callback and the arrival
// of a played card through an event.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cards/deck.h"
#include "cards/ruvo_player.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "table/table_widgets.h"

namespace ruvo {

class GameScene;

namespace hand_layout {
// Spacing and start of a local hand of n cards (single-precision products truncated toward zero); from
// 40 cards on the spacing stays at kMinSpacing instead of reaching 0 and folding the hand back.
inline constexpr int kMinSpacing = 1;
int spacing(int n);
int start(int n);
float cardX(int n, int k);
}  // namespace hand_layout

// The grouped order of a hand: colour groups in order of first occurrence, each by rank (stable), groups
// by their lowest rank (stable), wild cards one group at the end.
std::vector<CardRef> groupedSort(const std::vector<CardRef>& hand);

class CardManager : public engine::Component {
 public:
  using DealCallback = std::function<void()>;

  static inline engine::Event<int> onCardAddedToCenterPile;
  static inline engine::Event<> onRefilledCenterPile;
  static inline engine::Event<bool, bool> onEndTurn;

  static constexpr int NUM_OF_CARDS = 7;
  static constexpr float CARD_DISTANCE = 30;
  static constexpr float PLAYER_CARD_SCALE = 1.0f;
  static constexpr float OPPNT_CARD_SCALE = 0.5f;
  static constexpr int YOU = 0, LEFT = 1, TOP = 2, RIGHT = 3;
  static constexpr float kFlightSeconds = 0.3f;
  static constexpr float kDealStagger = 0.04f;

  ObjectRef mPlayerCardTarget;
  std::vector<ObjectRef> mLeftCardHolders, mTopCardHolders, mRightCardHolders;
  std::vector<std::shared_ptr<RuvoPlayer>> mPlayers;
  engine::Handle<Deck> mCardsDeck;
  engine::Handle<GameScene> mGameComp;

  Card* createCard(bool showCard);
  Card* createCard(const std::string& cardName, engine::GameObject& target, bool showCard, float scale);
  // Deals toHowMany × howManyCards cards from seat `from` in the direction of play. When the deck gives
  // fewer cards, the deal is of the cards there are; the callback still comes once, after the last one
  // landed (on the next frame when there are none).
  void deal(int from, int toHowMany, int howManyCards, bool isSortingReq, DealCallback callback);
  void sort(int playerIndex);
  void sortAndSwapCardPositions(bool animate);
  void moveCardsToPile(int playerSeat, std::vector<CardRef> cards, engine::GameObject& slot,
                       GameConsts::CallbackType discardFor, float dealayBtwCards, float delay);
  void updatePlayersWithCards(const KeloPlayer& player);
  void updateCenterPileWithCards(const std::vector<std::string>& cards, engine::GameObject& target);
  void destroyCards(std::vector<CardRef>& cards);
  // Stops every running card flight of the hands and the pile.
  void killCardTweens();

 private:
  engine::GameObject* holderFor(int seat) const;
  RuvoPlayer* seat(int index) const;
  engine::Routine layoutRoutine(bool animate);
  void moveCard(Card& card, int playerSeat, engine::GameObject& slot, GameConsts::CallbackType discardFor,
                bool reports, float delay);
};

}  // namespace ruvo
