// Table setup and dealing: from the table's start to the first turn.
#include "backend/achievements_handler.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_manager.h"
#include "common/toast.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"
#include "table/profile.h"

namespace ruvo {

// Seats the players, deals and gets the first turn going. Start wires the scene to the card and
// game managers, then an offline table begins through play, while an online one is handed to
// beginOnlineTable. play runs initPlayers, createDeck and dealCards in that order, and from there
// the steps follow by callback: onDealComplete lays the first card through addCardToSlot, and
// onBeginGame comes 0.8 seconds later. These callbacks carry the mGameEpoch they started with, so
// a reset in between makes them end without acting.
void GameScene::subscribe() {
  // Old subscriptions go first, so enabling the table again does not handle an event twice.
  subscriptions_.clear();
  auto self = HandleAs<GameScene>();
  subscriptions_.push_back(CardManager::onCardAddedToCenterPile.Subscribe([self](int seat) {
    if (self) self->onPlayerCardAddedToCenterPile(seat);
  }));
  subscriptions_.push_back(Timer::onTimeOut.Subscribe([self](int seat) {
    if (self) self->onPlayTimeOut(seat);
  }));
  // A level reached at the table counts on the level achievements, as in the main menu.
  subscriptions_.push_back(PlayerProfile::onPlayerXPModifiedEvent.Subscribe([](int) {
    Game::GetPlayerLevel([](int, float, bool didLevelup, int, int) {
      if (didLevelup) AchievementsHandler::CountLevelUp();
    });
  }));
}

void GameScene::OnEnable() {
  subscribe();
  // The background is a look: it comes from the looks stream, so it never changes the game.
  if (mBg) mBg->SetName("bg_" + std::to_string(GetEngine().LooksRandom().Range(0, 4)));
}

void GameScene::OnDisable() {
  subscriptions_.clear();
}

void GameScene::OnDestroy() {
  subscriptions_.clear();
  if (auto* gm = GameManager::instance()) {
    // The manager is cleared only if it still points to this table; a newer table that has
    // registered itself is left alone.
    if (gm->gameComp.Peek() == this) {
      gm->gameComp = nullptr;
      gm->mPlayers.clear();
    }
  }
}

void GameScene::Start() {
  mIsGameDataRequested = false;
  testCounter = 0;
  // The one-second delay lets the lines below set mCardManager before play needs it.
  if (Game::playMode == Game::PlayModes::Offline)
    Invoke("play", 1.0, [this] { play(); });
  else
    beginOnlineTable(true);
  if (auto* cm = GetGameObject().GetComponent<CardManager>()) {
    mCardManager = cm->HandleAs<CardManager>();
    cm->mGameComp = HandleAs<GameScene>();
  }
  if (auto* gm = GameManager::instance()) {
    gm->gameComp = HandleAs<GameScene>();
    // Counts the first game at this table; startNewGameTimer counts those that follow.
    PlayerProfile::setGamesPlayed(PlayerProfile::gamesPlayed() + 1);
  }
}

bool GameScene::isOnlineGame() const {
  return Game::isOnlineGame();
}

Deck* GameScene::deck() const {
  return GetGameObject().GetComponent<Deck>();
}

// Gives null for an index outside the seats, so -1 for no player can be passed in and callers test
// the result.
RuvoPlayer* GameScene::seat(int index) const {
  return index >= 0 && index < static_cast<int>(mPlayers.size()) ? mPlayers[index].get() : nullptr;
}

// Turns a player id into a seat index. The two can differ online, where computer seats get ids
// from another range; an unknown id gives -1.
int GameScene::seatOfId(int playerId) const {
  for (const auto& p : mPlayers)
    if (p && p->mID == playerId) return p->mSeatID;
  return -1;
}

// The seats must exist before the card manager is given them, and the deck before anything is
// dealt.
void GameScene::play() {
  initPlayers(false);
  createDeck();
  if (mCardManager) mCardManager->mPlayers = mPlayers;
  showPlayers();
  if (RuvoPlayer* dealer = getDealer()) dealCards(dealer->mSeatID);
}

void GameScene::initPlayers(bool isDontSendList) {
  CancelInvoke("roomWaitTick");
  mRoomWaitTimer = 20;
  mPlayers.clear();
  mTimers.clear();
  mGameStarted = true;
  // A rejoiner stops here with its seats already cleared, and is seated only by a call with
  // isDontSendList set.
  if (mIsRejoining && !isDontSendList) return;

  adaptOpponentLayout();
  const bool random = Game::playMode == Game::PlayModes::OnlineRandom;
  std::vector<std::string> maleNames = random ? GameConsts::maleOnlineNames : GameConsts::maleNames;
  std::vector<std::string> femaleNames = random ? GameConsts::femaleOnlineNames : GameConsts::femaleNames;
  std::vector<int> maleIcons = GameConsts::maleIcons, femaleIcons = GameConsts::femaleIcons;
  auto& rng = GetEngine().GameRandom();

  // Between two and four seats are made whatever the count says: 1 gives two and 6 gives four.
  const int seats = std::clamp(GameConsts::NUM_OF_PLAYERS, 2, 4);
  for (int i = 0; i < seats; ++i) {
    auto player = std::make_shared<RuvoPlayer>();
    // Drawn for the local seat too, although it is not used there. Skipping it would shift every
    // later draw from the game's random stream.
    const int guestType = rng.Range(0, 2);
    if (i == YOU) {
      player->mName = PlayerPreference::playerName();
      player->mBackendId = PlayerPreference::backendAccountID();
      player->mGuestProfID = PlayerPreference::avatarIndex();
      player->mID = 0;
      player->mSeatID = 0;
      player->mBetAmount = GameConsts::PLAYER_BET_AMOUNT;
    } else {
      player->mName = GameConsts::getGuestName(guestType, maleNames, femaleNames, rng);
      player->mGuestProfID = GameConsts::getGuestIcon(guestType, maleIcons, femaleIcons,
                                                      GameConsts::defaultGuestAvatarSprites(), rng);
      player->mIsAI = true;
      player->mID = i;
      player->mSeatID = i;
      player->mBetAmount = getRandomAiBet();
    }
    if (i < static_cast<int>(mPlayerProfiles.size())) {
      if (auto* profile = componentOf<Profile>(mPlayerProfiles[i])) {
        player->mProfile = engine::Handle<SeatWidget>(profile->HandleAs<Profile>());
        mTimers.push_back(profile->mTimer);
      }
    }
    mPlayers.push_back(std::move(player));
  }
  // Widgets beyond the last seat are hidden: with three seats, the one at index 3 goes.
  for (size_t i = seats; i < mPlayerProfiles.size(); ++i)
    setShown(mPlayerProfiles[i], false);

  if (isOnlineGame() && mRoomMgr) {
    // The host's seat list: the room's members in the room's order, then computer seats for the
    // places nobody took, with the names, avatars and stakes every client gives them.
    const auto members = mRoomMgr->players();
    std::vector<int> playerList;
    std::vector<std::string> nameList, inactiveNames;
    std::vector<int> prfoList, betList;
    // Only ids are collected for members, while the filler loop below adds an id, a name, an
    // avatar and a stake. The lists therefore differ in length: two members at a table of four
    // give four ids but two names, and the first name belongs to the third id.
    for (const auto& m : members) {
      playerList.push_back(m.actorNumber);
      if (m.isInactive) inactiveNames.push_back(m.profile ? m.profile->playerName() : "?");
    }
    const bool master = mRoomMgr->amIMaster();
    if (static_cast<int>(members.size()) < seats && master) {
      for (int i = static_cast<int>(members.size()); i < seats; ++i) {
        RuvoPlayer& filler = *mPlayers[i];
        filler.mIsAI = true;
        // Adding 30 keeps filler ids apart from the plain seat numbers: seats 2 and 3 become 32
        // and 33.
        filler.mID = i + 30;
        playerList.push_back(filler.mID);
        nameList.push_back(filler.mName);
        prfoList.push_back(filler.mGuestProfID);
        betList.push_back(filler.mBetAmount);
      }
    }
    // Only the host sends the list, and not when the caller asks for silence.
    if (master && !isDontSendList) mRoomMgr->onInitPlayerList(playerList, nameList, prfoList, betList);
    // On a private table the players are told which absent members the notice is about, with the
    // names joined by commas.
    if (Game::playMode == Game::PlayModes::OnlinePrivate && !inactiveNames.empty()) {
      std::string names;
      for (size_t i = 0; i < inactiveNames.size(); ++i)
        names += (i ? ", " : "") + inactiveNames[i];
      Game::onGameNotificationEvent.Raise(Game::GetLocTxt(LKeys::AIPLAYS) + " \n" + names);
    }
  }

  // Offline the stake is paid when the table is seated. Online it is paid when the host's deck is dealt
  // (onRecvdDeckFromMaster): a table is seated again when the host changes before the deal or a rejoiner
  // is caught up, and neither is a new game.
  if (!isOnlineGame()) PlayerProfile::SubtractCoins(PlayerPreference::playerBet());
  if (auto* gm = GameManager::instance()) gm->mPlayers = mPlayers;
}

// Once per table: the opponents' widgets move to where a table of this size shows them.
void GameScene::adaptOpponentLayout() {
  // A second run would go wrong, because it would start from moved widgets: with three seats on
  // skin 2, widget 0 would land on the place that widget 1 has taken.
  if (layoutAdapted_) return;
  layoutAdapted_ = true;
  auto at = [](const ObjectRef& o) { return o ? o->GetTransform().AnchoredPosition() : engine::Vec2{}; };
  auto moveTo = [](const ObjectRef& o, engine::Vec2 p) {
    if (o) o->GetTransform().SetAnchoredPosition(p);
  };
  const int seats = GameConsts::NUM_OF_PLAYERS;
  if (Game::currentSkinIndex() == 2) {
    if (mOtherPlayers.size() < 3) return;
    // Both places are read before anything moves, since widget 1 gives its place to widget 0 and
    // then moves itself.
    const engine::Vec2 p1 = at(mOtherPlayers[1]), p2 = at(mOtherPlayers[2]);
    if (seats == 2) moveTo(mOtherPlayers[0], p2);
    if (seats == 3) {
      moveTo(mOtherPlayers[0], p1);
      moveTo(mOtherPlayers[1], p2);
    }
  } else if (seats == 3 && mTopRightPlayers.size() >= 2) {
    moveTo(mTopRightPlayers[0], at(mTopRightPlayers[1]));
  }
}

Deck* GameScene::createDeck() {
  Deck* d = deck();
  if (!d) return nullptr;
  d->createDeck();
  if (mCardManager) mCardManager->mCardsDeck = d->HandleAs<Deck>();
  return d;
}

// Online the dealer is the seat of the room's host, offline the local player. The callers here
// test for null before they deal.
RuvoPlayer* GameScene::getDealer() {
  if (isOnlineGame() && mRoomMgr) return getPlayer(mRoomMgr->masterActorNumber());
  return seat(YOU);
}

int GameScene::getRandomAiBet() {
  static constexpr int kBets[] = {50, 100, 500};
  // The upper bound is exclusive, so the draw is 0, 1 or 2 and stays inside the three stakes.
  return kBets[GetEngine().GameRandom().Range(0, 3)];
}

int GameScene::getCollectiveBetAmount() const {
  // Taken from seat 0 alone: its stake of 100 at a table of four gives 400. Without seats the pot
  // is 0.
  return mPlayers.empty() ? 0 : mPlayers[0]->mBetAmount * GameConsts::NUM_OF_PLAYERS;
}

void GameScene::showPlayers() {
  updateProfiles();
  updateBetAmount();
  showBetAnim();
}

void GameScene::updateProfiles() {
  for (auto& p : mPlayers)
    p->updateProfileInfo();
}

void GameScene::updateBetAmount() {
  if (GameManager::instance() && mHud) mHud->updateCollectiveBet(getCollectiveBetAmount());
}

void GameScene::showBetAnim() {
  const int skin = Game::currentSkinIndex();
  if (skin == 10 || skin == 11) return;
  for (auto& p : mPlayers)
    p->showBetAnim();
}

void GameScene::dealCards(int startIndex) {
  // The counters of a single game start again with each deal; stats.games is left out because it
  // runs across games.
  stats.turns = stats.cardsDrawn = stats.penalties = stats.recycles = 0;
  setPlayStateForAll(RuvoPlayer::PlayerState::DealingCards);
  hideProgressNotification();
  // The value is kept for the callback: if the deal starts at epoch 3 and a reset raises it to 4,
  // the late callback sees the difference and lays no card.
  const uint64_t epoch = mGameEpoch;
  dealFromDeck(startIndex, GameConsts::NUM_OF_PLAYERS, CardManager::NUM_OF_CARDS, true, [this, epoch] {
    if (epoch == mGameEpoch) onDealComplete();
  });
}

void GameScene::onDealComplete() {
  addCardToSlot();
  for (auto& p : mPlayers)
    p->updateCardCount();
  if (isOnlineGame()) enableChatButton();
}

void GameScene::addCardToSlot() {
  // Without a card or a pile slot the first card is left out, but the game still begins.
  Card* card = mCardManager ? mCardManager->createCard(true) : nullptr;
  if (card && !mCenterPileSlots.empty() && mCenterPileSlots[0]) {
    mRunningColor = card->mColor;
    mDiscardPileCards.push_back(card->HandleAs<Card>());
    card->mSource = CardSource::CenterPile;
    mCardManager->moveCardsToPile(-1, {card->HandleAs<Card>()}, *mCenterPileSlots[0].Get(),
                                  GameConsts::CallbackType::None, 0, 0);
    // A wild card has no colour to follow, so the one set above is replaced. Seat -1 says that no
    // player laid it.
    if (card->isAnyWild()) onWildCardDropByAi(-1);
  }
  // onBeginGame is also the name that resetForNewGame cancels; the epoch covers a call that gets
  // through.
  const uint64_t epoch = mGameEpoch;
  Invoke("onBeginGame", 0.8, [this, epoch] {
    if (epoch == mGameEpoch) onBeginGame();
  });
}

// A seated player gets its own best colour from getMaxColor. Seat -1 has no player, so the colour
// comes from the deck position online, where 30 % 4 gives colour 2, and from the random stream
// offline.
void GameScene::onWildCardDropByAi(int playerIndex) {
  if (RuvoPlayer* p = seat(playerIndex))
    mRunningColor = p->getMaxColor();
  else if (isOnlineGame() && deck())
    // A wild first card (only a deck sent from outside can put one there): every client must name the
    // same colour without a message, so it follows from the shared deck.
    mRunningColor = static_cast<CardColor>(deck()->mDeckTopPtr % 4);
  else
    mRunningColor = static_cast<CardColor>(GetEngine().GameRandom().Range(0, 4));
  if (isOnlineGame() && mRoomMgr) mRoomMgr->onColorChanged(toInt(mRunningColor));
}

void GameScene::onBeginGame() {
  enableCenterPile();
  setSelectedColor();
  setGameDirection(GameDirection::Clockwise);
  // Offline seat 0 opens the game. Online only the host goes on from here, and the other clients
  // wait for the room.
  if (!isOnlineGame()) {
    setCurTurn(0);
  } else if (mRoomMgr && mRoomMgr->amIMaster()) {
    // The host acknowledges the deal; the room layer starts the game a second later. A room layer that
    // does not take the acknowledgement leaves the start to the table.
    auto acknowledge = [this] {
      // The role is tested again because this can run 1.5 seconds later, when another client may
      // be host.
      if (!mRoomMgr || !mRoomMgr->amIMaster()) return;
      if (!mRoomMgr->onSendDealCompleteAck(localId()))
        Invoke("onPlayOnlineGame", 1.0, [this] { onPlayOnlineGame(); });
    };
    // Clients that asked for the game data are served first, and the acknowledgement that starts
    // the game follows 1.5 seconds later.
    if (mRoomMgr->hasGameRequests()) {
      mRoomMgr->processGameDataRequests();
      Invoke("onBeginGame.ack", 1.5, acknowledge);
    } else {
      acknowledge();
    }
  }
}

void GameScene::setSelectedColor() {
  Deck* d = deck();
  if (!d) return;
  const engine::Color c = d->getColor(mRunningColor);
  // The tint is written only when it changes.
  if (!(mCenterSpriteTint == c)) mCenterSpriteTint = c;
}

void GameScene::setGameDirection(GameDirection dir) {
  mGameDirection = dir;
  const int skin = Game::currentSkinIndex();
  const bool quietSkin = skin == 10 || skin == 11;
  // Skins 10 and 11 show neither arrow, whichever way the game runs; mGameDirection is still set
  // for them.
  if (quietSkin || dir == GameDirection::AntiClockwise) {
    setShown(mTurnClockwise, false);
    setShown(mTurnAntiClockwise, !quietSkin);
  } else {
    setShown(mTurnClockwise, true);
    setShown(mTurnAntiClockwise, false);
  }
}

void GameScene::enableCenterPile() {
  setShown(mCenterPileCircle, true);
}
void GameScene::disableCenterPile() {
  mCenterSpriteTint = engine::Color::Clear();
}

// Hides both arrows but leaves mGameDirection as it is, so the order of play does not change.
void GameScene::disableTurnIndicators() {
  setShown(mTurnClockwise, false);
  setShown(mTurnAntiClockwise, false);
}

void GameScene::showProgressNotification(const std::string& message) {
  if (auto* label = componentOf<TextLabel>(mNotificationText)) label->setText(message);
  setShown(mAckWaitNotification, true);
}

void GameScene::hideProgressNotification() {
  setShown(mAckWaitNotification, false);
}

void GameScene::toast(const std::string& text) {
  ShowToastMessage(text, 2.0f);
}

}  // namespace ruvo
