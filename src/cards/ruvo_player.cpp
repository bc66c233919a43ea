/*
 * Keeps one seat's hand and passes its state on to the seat's widget. The hand is a list of card
 * handles; selection lives as a flag on the cards themselves, so getSelectedCards filters the hand
 * instead of keeping a second list. Playability is left to KELO. The widget is optional: display
 * methods do nothing without one, while the seat's own data can still change.
 */
#include "cards/ruvo_player.h"

#include <algorithm>
#include <charconv>

#include "cards/game.h"
#include "cards/kelo.h"
#include "platform/engine/engine.h"

namespace ruvo {

void RuvoPlayer::addCard(Card* card, int /*index*/) {
  if (card) mCards.push_back(card->HandleAs<Card>());
}

// Matches by object identity, not by code, so a twin with the same code stays in the hand. A card
// that is not held is ignored.
void RuvoPlayer::removeCard(const Card* card, int /*index*/) {
  auto it = std::find_if(mCards.begin(), mCards.end(), [card](const CardRef& c) { return c.Peek() == card; });
  if (it != mCards.end()) mCards.erase(it);
}

// The argument must not be mCards itself, because each removal erases from mCards and would break
// this loop.
void RuvoPlayer::removeCards(const std::vector<CardRef>& cards) {
  for (const auto& c : cards)
    removeCard(c.Peek());
}

void RuvoPlayer::destroyCards() {
  for (auto& c : mCards)
    if (c) engine::Destroy(&c->GetGameObject());
  mCards.clear();
}

void RuvoPlayer::selectCard(Card* inCard) {
  if (inCard) inCard->mIsSelected = true;
}

std::vector<CardRef> RuvoPlayer::getSelectedCards() const {
  std::vector<CardRef> selected;
  for (const auto& c : mCards)
    if (c && c->mIsSelected) selected.push_back(c);
  return selected;
}

void RuvoPlayer::clearSelection() {
  // Walks a separate list, so whatever onSelect does to flags or hand cannot disturb the loop.
  for (const auto& c : getSelectedCards()) {
    if (c->GetGameObject().Alive())
      c->onSelect();
    else
      c->mIsSelected = false;
  }
}

namespace {
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::vector<CardRef> RuvoPlayer::getCards(const std::vector<std::string>& cards) const {
  // Each match leaves the pool, so repeated codes give different cards. With two "**" in hand,
  // asking for three returns both and skips the third; the result can therefore be shorter than
  // the request.
  std::vector<CardRef> pool = mCards, result;
  for (const auto& raw : cards) {
    const std::string code = trim(raw);
    auto it =
        std::find_if(pool.begin(), pool.end(), [&](const CardRef& c) { return c && c->mCardStr == code; });
    if (it == pool.end()) continue;
    result.push_back(*it);
    pool.erase(it);
  }
  return result;
}

std::vector<std::string> RuvoPlayer::cardCodes() const {
  std::vector<std::string> codes;
  codes.reserve(mCards.size());
  for (const auto& c : mCards)
    if (c) codes.push_back(c->mCardStr);
  return codes;
}

void RuvoPlayer::resetForNewTurn() {
  mustDiscardCount = 0;
  mIsTakenFromDeck = false;
  mRuvoActivated = false;
  mRuvoPenalty = 0;
}

// True with exactly two cards of which at least one can be played now, so that playing it would
// leave a single card.
bool RuvoPlayer::isRuvoState(const Card* topCard, CardColor color) const {
  return mCards.size() == 2 && KELO::getDropCard(mCards, topCard, color);
}

CardColor RuvoPlayer::getMaxColor() const {
  // Wild cards carry colour None (5) and fall outside the four counters. A tie goes to the lower
  // enumeration value: counts 1, 2, 0, 2 give Green, as Yellow's 2 is not greater. A hand without
  // coloured cards gives Red.
  int counts[4] = {0, 0, 0, 0};
  for (const auto& c : mCards)
    if (c && toInt(c->mColor) >= 0 && toInt(c->mColor) < 4) ++counts[toInt(c->mColor)];
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (counts[i] > counts[best]) best = i;
  return static_cast<CardColor>(best);
}

KeloPlayer RuvoPlayer::getSerializableData() const {
  KeloPlayer p;
  p.name = mName;
  p.id = mID;
  p.seatId = 0;
  p.profileId = mGuestProfID;
  p.numOfCards = cardCount();
  p.bet = mBetAmount;
  p.cards = cardCodes();
  return p;
}

void RuvoPlayer::updateProfileInfo() {
  SeatWidget* w = mProfile.Get();
  if (!w) return;
  w->setPlayerName(mName);
  // A private-table seat without a backend id is still waiting for its player. The stored name is
  // replaced too, so the widget's name is set a second time.
  if (mBackendId.empty() && Game::playMode == Game::PlayModes::OnlinePrivate) {
    w->setPlaceholderAvatar();
    mName = "Friend";
    w->setPlayerName(mName);
    w->setStatusLabel("Joining...");
  } else {
    w->setGuestAvatar(mGuestProfID);
  }
  w->showWidget();
}

void RuvoPlayer::updateProfileInfo(const std::string& nameStr, const std::string& /*accountId*/,
                                   const std::string& avatarUrl, bool /*isFakeOnline*/, int betAmount,
                                   bool /*forcePull*/) {
  mBetAmount = betAmount;
  mName = nameStr;
  SeatWidget* w = mProfile.Get();
  if (w) w->setPlayerName(mName);
  if (Game::isOnlineGame()) return;  // the avatar of an account comes from the profile service (online)
  int index = 0;
  auto [ptr, ec] = std::from_chars(avatarUrl.data(), avatarUrl.data() + avatarUrl.size(), index);
  // The whole text must be a number that fits an int: "7" gives 7, while "7a" or an overflowing
  // value falls back to avatar 0.
  if (ec != std::errc() || ptr != avatarUrl.data() + avatarUrl.size()) index = 0;
  mGuestProfID = index;
  if (w) w->setGuestAvatar(index);
}

// Changes the display only; mName and mGuestProfID stay as they were, and a later
// updateProfileInfo() works from those.
void RuvoPlayer::updateProfile(const std::string& name, int profId) {
  if (SeatWidget* w = mProfile.Get()) {
    w->setPlayerName(name);
    w->setGuestAvatar(profId);
  }
}

void RuvoPlayer::hide() {
  if (SeatWidget* w = mProfile.Get()) w->hideWidget();
}
void RuvoPlayer::updateCardCount() {
  if (SeatWidget* w = mProfile.Get()) w->updateCardCount(cardCount());
}
void RuvoPlayer::hideScore() {
  if (SeatWidget* w = mProfile.Get()) w->hideScoreUI();
}
void RuvoPlayer::showBetAnim() {
  if (SeatWidget* w = mProfile.Get()) {
    w->updateBetText(mBetAmount);
    w->showBetAnim();
  }
}
void RuvoPlayer::showPass() {
  if (SeatWidget* w = mProfile.Get()) w->showPass();
}
void RuvoPlayer::showActionAnim(CardType cardType) {
  if (SeatWidget* w = mProfile.Get()) w->showActionAnim(cardType);
}
void RuvoPlayer::showChatMessage(const std::string& msg) {
  if (SeatWidget* w = mProfile.Get()) w->showChatText(msg);
}

}  // namespace ruvo
