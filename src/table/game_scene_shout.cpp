// The shout before the last-but-one card, its penalty, and the deck refilled from the pile.
#include "cards/game.h"
#include "common/sound_manager.h"
#include "common/toast.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo {

int GameScene::shoutPromptKey(bool online) const {
  switch (Game::currentSkinIndex()) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
      return static_cast<int>(LKeys::TAPKELO);
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
      return static_cast<int>(LKeys::TAPVEMO);
    case 9:
      return online ? -1 : static_cast<int>(LKeys::TAPKELO);
    default:
      return -1;
  }
}

std::string GameScene::penaltyText() const {
  switch (Game::currentSkinIndex()) {
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
      return Game::GetLocTxt(LKeys::VEMOPENALTY);
    default:
      return Game::GetLocTxt(LKeys::RUVOPENALTY);
  }
}

void GameScene::updateRuvoState(RuvoPlayer& player) {
  if (!player.isRuvoState(getTopCardInCenterPile(), mRunningColor)) {
    player.mRuvoPenalty = 0;
    setShown(mRuvoBtn, false);
    return;
  }
  player.mRuvoActivated = true;
  mIsRuvoShouted = false;
  player.mRuvoPenalty += 1;
  if (mEarlyShoutFor == player.mID) {
    const int shouter = mEarlyShouter;
    mEarlyShouter = mEarlyShoutFor = -1;
    return onOnterPlayerShoutsRuvo(shouter, player.mID);
  }
  const bool online = isOnlineGame() && mRoomMgr;
  if (player.mIsAI) {
    if (online) {
      RuvoPlayer* current = getCurPlayer();
      mRoomMgr->onPlayerShoutsRuvo(player.mID, current ? current->mID : player.mID);
    } else {
      showRuvoAnim(player.mSeatID);
      player.mRuvoActivated = false;
      player.mRuvoPenalty = 0;
    }
    return;
  }
  if (player.mSeatID != YOU) return;  // another client's player: its own client shows the button
  setShown(mRuvoBtn, true);
  const int prompt = shoutPromptKey(online);
  if (prompt >= 0) toast(Game::GetLocTxt(static_cast<LKeys>(prompt)));
}

void GameScene::onPlayerShoutRuvo() {
  setShown(mRuvoBtn, false);
  RuvoPlayer* local = seat(YOU);
  if (!local) return;
  if (isOnlineGame() && mRoomMgr) {
    RuvoPlayer* current = getCurPlayer();
    mRoomMgr->onPlayerShoutsRuvo(local->mID, current ? current->mID : local->mID);
    return;
  }
  if (!local->mRuvoActivated) return;
  local->mRuvoActivated = false;
  local->mRuvoPenalty -= 1;
  showRuvoAnim(YOU);
  // The prompt has been answered: it does not stay up over the shout.
  if (const int prompt = shoutPromptKey(false); prompt >= 0)
    HideToastMessage(Game::GetLocTxt(static_cast<LKeys>(prompt)));
}

// The shouter's client sends its shout once its own copy has put the player in the shout state (at the
// turn's start, or when a drawn card has landed there). A copy that is a moment behind may still have that
// card in flight: the shout is kept for the running turn and applied when the state comes here. Dropped,
// it left the shout unheard here alone, and this copy dealt the two penalty cards nobody else did.
void GameScene::onOnterPlayerShoutsRuvo(int playerId, int forPlayerId) {
  setShown(mRuvoBtn, false);
  RuvoPlayer* target = getPlayer(forPlayerId);
  if (target && !target->mRuvoActivated && target->mSeatID != YOU && target->mSeatID == mCurPlayerIndex &&
      mLastPlayerID != mCurrentPlayerID) {
    mEarlyShouter = playerId;
    mEarlyShoutFor = forPlayerId;
    return;
  }
  if (!target || !target->mRuvoActivated) return;
  target->mRuvoActivated = false;
  if (target->mSeatID == YOU)
    if (const int prompt = shoutPromptKey(true); prompt >= 0)
      HideToastMessage(Game::GetLocTxt(static_cast<LKeys>(prompt)));
  const int shouter = seatOfId(playerId);
  if (shouter >= 0) showRuvoAnim(shouter);
  if (playerId == forPlayerId) target->mRuvoPenalty -= 1;
}

void GameScene::showRuvoAnim(int playerIndex) {
  mIsRuvoShouted = true;
  if (playerIndex >= 0 && playerIndex < static_cast<int>(mRuvoAnimations.size()))
    if (auto* clip = componentOf<AnimationClip>(mRuvoAnimations[playerIndex])) clip->restart();
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::Spread);
}

void GameScene::onRuvoPenaltyCardsDealt(int number, const std::string& name) {
  toast(std::to_string(number) + " " + penaltyText() + " " + name + ".");
  updatePlayersCardCount();
}

void GameScene::checkForDeckEmpty() {
  Deck* d = deck();
  if (!d || !d->isEmpty() || mDiscardPileCards.size() <= 1) return;
  if (recyclePile()) toast(Game::GetLocTxt(LKeys::DECKRESHUFFLE));
}

bool GameScene::recyclePile() {
  Deck* d = deck();
  if (!d || mDiscardPileCards.size() <= 1) return false;
  const size_t moving = mDiscardPileCards.size() - 1;
  for (size_t i = 0; i < moving; ++i) {
    CardRef oldest = mDiscardPileCards.front();
    mDiscardPileCards.erase(mDiscardPileCards.begin());
    if (!oldest) continue;
    d->addToDeck(oldest->mCardStr);
    engine::Destroy(&oldest->GetGameObject());
  }
  ++stats.recycles;
  return true;
}

void GameScene::dealFromDeck(int from, int toHowMany, int howManyCards, bool isSortingReq,
                             CardManager::DealCallback callback) {
  Deck* d = deck();
  if (!mCardManager || !d) return;
  const int need = toHowMany * howManyCards;
  if (d->undrawnCount() < need && mDiscardPileCards.size() > 1 && recyclePile())
    toast(Game::GetLocTxt(LKeys::DECKRESHUFFLE));
  if (toHowMany == 1) stats.cardsDrawn += std::min(need, d->undrawnCount());
  mCardManager->deal(from, toHowMany, howManyCards, isSortingReq, std::move(callback));
}

}  // namespace ruvo
