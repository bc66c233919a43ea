/*
 * Card moves happen in two steps: the data changes at once, when a card joins a hand list or gets
 * a new parent, and tweens then bring the picture to it. Deals and snapshot rebuilds both get
 * their cards from createCard and add them to the hands in mPlayers, which the sort and the layout
 * read back. Landing handlers run later, when objects may be gone, so they test the handles they
 * hold before using them. The last landing of a deal or of a pile move is what tells the rest of
 * the table to go on.
 */
#include "table/card_manager.h"

#include <algorithm>
#include <cmath>

#include "common/sound_manager.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo {

namespace hand_layout {

// Each band takes off 3% of the width by which n cards at its base step exceed a fixed width, then
// drops the fraction. For 8 cards that is 60 - 0.03 * (480 - 420) = 58.2, so 58; for 15 it is 55 -
// 0.03 * (825 - 385) = 41.8, so 41.
int spacing(int n) {
  float s;
  if (n <= 7)
    s = 60;
  else if (n <= 14)
    s = 60.0f - 0.03f * (60.0f * n - 420.0f);
  else if (n <= 24)
    s = 55.0f - 0.03f * (55.0f * n - 385.0f);
  else
    s = 40.0f - 0.03f * (40.0f * n - 280.0f);
  return std::max(kMinSpacing, static_cast<int>(std::trunc(s)));
}

// Up to 7 cards the hand stays centred on x = 240: 7 cards run from 60 to 60 + 6 * 60 = 420, a
// single card sits at 240. The bands have the same limits as in spacing and must change together
// with them.
int start(int n) {
  if (n <= 7) return 270 - 30 * n;
  if (n <= 14) return 65 - 5 * n;
  if (n <= 24) return 63 - 3 * n;
  return 62 - 2 * n;
}

float cardX(int n, int k) {
  return static_cast<float>(start(n) + k * spacing(n));
}

}  // namespace hand_layout

// Empty references are dropped, so the result can be shorter than the input. Red 5, blue 2, red 1
// and a wild give red 1, red 5, blue 2, wild: red leads because its lowest rank is 1.
std::vector<CardRef> groupedSort(const std::vector<CardRef>& hand) {
  std::vector<std::vector<CardRef>> groups;
  std::vector<CardColor> groupColors;
  std::vector<CardRef> wilds;
  for (const auto& c : hand) {
    if (!c) continue;
    if (c->mColor == CardColor::None) {
      wilds.push_back(c);
      continue;
    }
    auto it = std::find(groupColors.begin(), groupColors.end(), c->mColor);
    if (it == groupColors.end()) {
      groupColors.push_back(c->mColor);
      groups.push_back({c});
    } else {
      groups[it - groupColors.begin()].push_back(c);
    }
  }
  auto byRank = [](const CardRef& a, const CardRef& b) { return a->mRank < b->mRank; };
  for (auto& g : groups)
    std::stable_sort(g.begin(), g.end(), byRank);
  // Needs each group sorted already, since front() stands for its lowest rank. A group is created
  // with its first card, so front() exists.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.front()->mRank < b.front()->mRank; });
  std::stable_sort(wilds.begin(), wilds.end(), byRank);
  std::vector<CardRef> out;
  out.reserve(hand.size());
  for (auto& g : groups)
    out.insert(out.end(), g.begin(), g.end());
  out.insert(out.end(), wilds.begin(), wilds.end());
  return out;
}

// Null for an index outside the list or an empty seat, so callers test the result instead of the
// index.
RuvoPlayer* CardManager::seat(int index) const {
  return index >= 0 && index < static_cast<int>(mPlayers.size()) ? mPlayers[index].get() : nullptr;
}

// An opponent's cards all go to the first holder of its list; an empty list or an unknown seat
// gives null.
engine::GameObject* CardManager::holderFor(int s) const {
  auto first = [](const std::vector<ObjectRef>& list) { return list.empty() ? nullptr : list.front().Get(); };
  switch (s) {
    case YOU:
      return mPlayerCardTarget.Get();
    case LEFT:
      return first(mLeftCardHolders);
    case TOP:
      return first(mTopCardHolders);
    case RIGHT:
      return first(mRightCardHolders);
    default:
      return nullptr;
  }
}

// The card starts at scale zero and face down; deal grows it with a tween.
Card* CardManager::createCard(bool showCard) {
  if (!mCardsDeck) return nullptr;
  Card* card = mCardsDeck->getCard(showCard);
  if (!card) return nullptr;
  auto& o = card->GetGameObject();
  o.GetTransform().SetLocalScale({0, 0, 0});
  o.SetAsLastSibling();
  card->turnFaceDown();
  return card;
}

// Takes one particular card by its code and gives it its final scale at once, since snapshot
// rebuilds do not animate it.
Card* CardManager::createCard(const std::string& cardName, engine::GameObject& target, bool showCard,
                              float scale) {
  if (!mCardsDeck) return nullptr;
  Card* card = mCardsDeck->getCard(cardName, target);
  if (!card) return nullptr;
  auto& o = card->GetGameObject();
  o.GetTransform().SetLocalScale({scale, scale, scale});
  o.SetAsLastSibling();
  o.SetActive(showCard);
  if (showCard)
    card->turnFaceUp();
  else
    card->turnFaceDown();
  return card;
}

// The first pass takes the cards and adds them to the hands, so the number really dealt is known
// before the second pass starts the flights. A request for zero cards returns without calling the
// callback.
void CardManager::deal(int from, int toHowMany, int howManyCards, bool isSortingReq, DealCallback callback) {
  const int requested = toHowMany * howManyCards;
  if (requested <= 0) return;
  struct DealState {
    int total = 0;
    int arrived = 0;
    bool sort = false;
    DealCallback callback;
  };
  auto state = std::make_shared<DealState>();
  state->sort = isSortingReq;
  state->callback = std::move(callback);
  auto handle = HandleAs<CardManager>();
  // The callback runs before the sort, so changes it makes to the hand are part of the layout.
  auto finish = [handle, state] {
    if (state->callback) state->callback();
    if (state->sort && handle) handle->sortAndSwapCardPositions(true);
  };

  std::vector<std::pair<Card*, int>> dealt;
  for (int i = 0; i < requested; ++i) {
    RuvoPlayer* player = seat(from);
    engine::GameObject* holder = holderFor(from);
    Card* card = player && holder ? createCard(from == YOU) : nullptr;
    // The first card that cannot be made ends the deal; those already taken stay in their hands.
    if (!card) break;
    player->addCard(card);
    card->mSource = CardSource::Oppnt;
    card->mPlayerID = player->mID;
    card->GetGameObject().SetActive(true);
    dealt.push_back({card, from});
    // With one receiver the seat stays the same; with more it moves on after each card, so hands
    // grow by single cards in turn.
    if (toHowMany > 1 && mGameComp) from = mGameComp->getNextPlayerIndexEx(from);
  }
  state->total = static_cast<int>(dealt.size());
  // With no flight to report the end, finish is queued instead, and the caller gets control back
  // before its callback runs.
  if (state->total == 0) {
    InvokeDelayed(finish, 0);
    return;
  }
  for (int i = 0; i < state->total; ++i) {
    auto [card, s] = dealt[i];
    auto& o = card->GetGameObject();
    // Card 0 leaves at once, card 27 after 27 * 0.04 = 1.08 s, landing at about 1.38 s.
    const float startAfter = i * kDealStagger;
    const bool local = s == YOU;
    if (local) {
      card->turnFaceUp();
      card->mSource = CardSource::Player;
      engine::tween::Scale(o, {PLAYER_CARD_SCALE, PLAYER_CARD_SCALE, 1}, kFlightSeconds).SetDelay(startAfter);
    } else {
      engine::tween::Scale(o, {OPPNT_CARD_SCALE, OPPNT_CARD_SCALE, 1}, kFlightSeconds);
    }
    o.SetParent(holderFor(s), true);
    Card* raw = card;
    engine::tween::LocalMove(o, {0, 0, 0}, kFlightSeconds)
        .SetDelay(startAfter)
        .OnComplete([raw, local, state, finish] {
          (void)raw;
          if (local)
            if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CardDeal);
          if (state->arrived + 1 == state->total) finish();
          ++state->arrived;
        });
  }
}

void CardManager::sort(int playerIndex) {
  if (RuvoPlayer* p = seat(playerIndex)) p->mCards = groupedSort(p->mCards);
}

// Sorting comes first because the layout takes a card's position from its index in mCards.
void CardManager::sortAndSwapCardPositions(bool animate) {
  sort(YOU);
  StartRoutine(layoutRoutine(animate));
}

// The only wait comes after the loop, so the whole hand is placed from one state of the list.
engine::Routine CardManager::layoutRoutine(bool animate) {
  RuvoPlayer* p = seat(YOU);
  engine::GameObject* container = mPlayerCardTarget.Get();
  if (p && container) {
    const int n = p->cardCount();
    const float z = container->GetTransform().LocalPosition().z;
    for (int k = 0; k < n; ++k) {
      Card* card = p->mCards[k].Get();
      if (!card) continue;
      auto& o = card->GetGameObject();
      if (o.Parent() != container) o.SetParent(container, true);
      o.SetSiblingIndex(k);
      const engine::Vec3 to{hand_layout::cardX(n, k), 0, z};
      if (animate) {
        // The handler keeps a CardRef, not the raw pointer, as the card may be destroyed during
        // the half second of the move.
        engine::tween::LocalMove(o, to, 0.5f).OnComplete([h = p->mCards[k]] {
          if (h) h->resetState();
        });
      } else {
        o.GetTransform().SetLocalPosition(to);
      }
    }
  }
  co_await engine::NextFrame{};
}

// Only the entry at the last index reports, so a move of three cards raises one event, not three.
// The cards leave together; delay is used only for ending the turn.
void CardManager::moveCardsToPile(int playerSeat, std::vector<CardRef> cards, engine::GameObject& slot,
                                  GameConsts::CallbackType discardFor, float /*dealayBtwCards*/,
                                  float delay) {
  for (size_t i = 0; i < cards.size(); ++i) {
    if (!cards[i]) continue;
    const bool reports = i + 1 == cards.size() && discardFor != GameConsts::CallbackType::None;
    moveCard(*cards[i], playerSeat, slot, discardFor, reports, delay);
  }
}

void CardManager::moveCard(Card& card, int playerSeat, engine::GameObject& slot,
                           GameConsts::CallbackType discardFor, bool reports, float delay) {
  static constexpr float kTilts[] = {90, 10, 80, 100, 50};
  auto& o = card.GetGameObject();
  card.turnFaceUp();
  engine::tween::Scale(o, {0.7f, 0.7f, 1}, kFlightSeconds);
  o.SetParent(&slot, true);
  o.SetActive(true);
  const float tilt = kTilts[GetEngine().LooksRandom().Range(0, 5)];
  engine::tween::RotateZ(o, tilt, kFlightSeconds);
  auto handle = card.HandleAs<Card>();
  auto self = HandleAs<CardManager>();
  // Everything is captured by copy because the handler outlives this call. A card destroyed in
  // flight ends it early, without sound or event.
  engine::tween::LocalMove(o, {0, 0, 0}, kFlightSeconds).SetDelay(0.1f).OnComplete([=] {
    if (!handle) return;
    if (discardFor == GameConsts::CallbackType::AddToDiscardPile) handle->GetGameObject().SetActive(false);
    if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CardDraw);
    if (!reports) return;
    switch (discardFor) {
      case GameConsts::CallbackType::AddToCenterPile:
        onCardAddedToCenterPile.Raise(playerSeat);
        break;
      case GameConsts::CallbackType::RefillCenterPile:
        onRefilledCenterPile.Raise();
        break;
      case GameConsts::CallbackType::EndTurn:
        // This event waits on the manager's own delayed call, so it needs the manager alive; the
        // two pile events are static and do not.
        if (self) self->InvokeDelayed([] { onEndTurn.Raise(true, false); }, delay);
        break;
      default:
        break;  // MakeMatch belongs to a slot-matching variant this table does not play
    }
  });
}

// The holder comes from the record's seat, the player from its id. Both are found before the old
// hand is destroyed, so a record that matches nobody leaves the table as it was.
void CardManager::updatePlayersWithCards(const KeloPlayer& record) {
  engine::GameObject* target = holderFor(record.seatId);
  if (!target) return;
  const float scale = record.seatId == YOU ? 1.0f : 0.7f;
  RuvoPlayer* player = nullptr;
  for (auto& p : mPlayers)
    if (p && p->mID == record.id) player = p.get();
  if (!player) return;
  player->destroyCards();
  player->resetForNewTurn();
  for (const auto& code : record.cards) {
    if (!isValidCardCode(code)) continue;
    Card* card = createCard(code, *target, player->mSeatID == YOU, scale);
    if (!card) continue;
    card->mSource = player->mSeatID == YOU ? CardSource::Player : CardSource::Oppnt;
    player->addCard(card);
  }
  if (player->mSeatID == YOU) sortAndSwapCardPositions(false);
}

// Appends in list order and does not clear the pile list first; codes that are not valid are
// skipped.
void CardManager::updateCenterPileWithCards(const std::vector<std::string>& cards,
                                            engine::GameObject& target) {
  for (const auto& code : cards) {
    if (!isValidCardCode(code)) continue;
    Card* card = createCard(code, target, true, 0.7f);
    if (!card) continue;
    card->mSource = CardSource::CenterPile;
    if (mGameComp) mGameComp->mDiscardPileCards.push_back(card->HandleAs<Card>());
  }
}

void CardManager::destroyCards(std::vector<CardRef>& cards) {
  for (auto& c : cards)
    if (c) engine::Destroy(&c->GetGameObject());
  cards.clear();
}

// Tweens are found by the card's game object, so its move, scale and tilt stop together.
void CardManager::killCardTweens() {
  auto& tweens = GetEngine().Tweens();
  auto kill = [&](const CardRef& c) {
    if (c) tweens.KillOwner(c->GetGameObject().GetHandle().Watch());
  };
  for (auto& p : mPlayers)
    if (p)
      for (auto& c : p->mCards)
        kill(c);
  if (mGameComp)
    for (auto& c : mGameComp->mDiscardPileCards)
      kill(c);
}

}  // namespace ruvo
