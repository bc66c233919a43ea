// The controller of one card table: seats, the pile, the running colour, the direction and the seat
// whose turn it is. Offline it plays alone (the local player starts, computer seats play on timed steps,
// the next game is dealt on the same table after the result countdown); online steps go through the
// TableNetwork seam, which the room layer fills.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cards/deck.h"
#include "cards/ruvo_player.h"
#include "cards/timer.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "table/card_manager.h"
#include "table/table_hud.h"
#include "table/table_network.h"
#include "table/table_widgets.h"

namespace ruvo {

class UIGameOverPanel;

// What a table has done since it was created, for tools and tests (not part of the game's state).
struct TableStats {
  int games = 0;
  int turns = 0;       // turns started in the running game
  int cardsDrawn = 0;  // cards taken from the deck after the deal (draws, Plus cards, penalties)
  int penalties = 0;   // shout penalties dealt in the running game
  int recycles = 0;    // pile recycles into the deck in the running game
};

class GameScene : public engine::Component {
 public:
  using PlaySteps = GameConsts::PlaySteps;
  using GameDirection = GameConsts::GameDirection;
  static constexpr int YOU = 0, LEFT = 1, TOP = 2, RIGHT = 3;
  static constexpr int kMaxDrawHand = 20;  // the local player may not draw while holding more cards

  static inline engine::Event<int> onNewGameTimerUpdated;
  static inline engine::Event<int> onGameOver;
  // Raised when a turn has been handed to a seat (after setPlayerTurn), with the seat; tools check the
  // table there.
  static inline engine::Event<int> onTurnStarted;
  static inline int testCounter = 0;

  // Scene references (set up by the scene builder).
  ObjectRef mEndTurnBtn, mRuvoBtn, mDeckGlow, mAckWaitNotification, mNotificationText, mColorSelector,
      mCenterPileCircle, mTurnClockwise, mTurnAntiClockwise, mActionAnim, mWildRevAnim, mColorSprite, mBg,
      mChatButton, mChatNotification;
  std::vector<ObjectRef> mCenterPileSlots, mRuvoAnimations, mTurnIndicators, mPlayerProfiles;
  std::vector<ObjectRef> mTopRightPlayers;  // profiles moved for three-seat tables
  std::vector<ObjectRef> mOtherPlayers;     // opponent profiles moved on skin 2
  engine::Color mCenterSpriteTint = engine::Color::Clear();
  TableHud* mHud = nullptr;
  engine::Handle<UIGameOverPanel> mGameOverPanel, mGameOverPanel_ios;

  // State.
  std::vector<std::shared_ptr<RuvoPlayer>> mPlayers;
  std::vector<engine::Handle<Timer>> mTimers;
  std::vector<CardRef> mDiscardPileCards;
  int mCurPlayerIndex = -1;
  int mNewGameTimer = 11;
  int mRoomWaitTimer = 20;
  CardColor mRunningColor = CardColor::Red;
  int mLastRound = 0, mCurrentRound = 0;
  int mLastPlayerID = -1, mCurrentPlayerID = 0;
  GameDirection mGameDirection = GameDirection::Clockwise;
  int curTurn = 0;
  bool mIsPlayingWithAi = false, mIsRuvoShouted = false, mCanPlay = false, mIsReset = false,
       mRoundEnd = false, mIsDeckRecvd = false, mGameStarted = false, mIsGameDataRequested = false,
       mIsRejoining = false, mIsPaused = false, mIsNewGameOnNewRoom = false, mIsLocalPlayerPlayed = false,
       mIsTimeout = false;
  // This client became the host while the turn it is still ending had been ended by its player, whose
  // host did not live to name the next one: it names the successor once its own copy ends that turn.
  bool mNameSuccessorAtTurnEnd = false;
  // Another client's shout that came before this copy put its player in the shout state (the drawn card
  // still flying here): {shouter, for whom}, applied when the state comes; -1 when none.
  int mEarlyShouter = -1, mEarlyShoutFor = -1;
  std::chrono::system_clock::time_point timeSinceTurn{}, timeBeforePause{}, timeAfterPause{};
  engine::Handle<CardManager> mCardManager;
  TableNetwork* mRoomMgr = nullptr;
  // Moves from other clients this table refused (a card the seat does not hold, an unknown slot, the
  // wrong seat); each one also asked the host for the running table.
  int refusedMoves = 0;
  TableStats stats;

  // Lifecycle.
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  // Setup and dealing.
  void play();
  void initPlayers(bool isDontSendList);
  Deck* createDeck();
  RuvoPlayer* getDealer();
  int getRandomAiBet();
  int getCollectiveBetAmount() const;
  void showPlayers();
  void updateProfiles();
  void updateBetAmount();
  void showBetAnim();
  void dealCards(int startIndex);
  void onDealComplete();
  void addCardToSlot();
  void onWildCardDropByAi(int playerIndex);
  void onBeginGame();
  void setSelectedColor();
  void setGameDirection(GameDirection dir);
  void enableCenterPile();
  void disableCenterPile();
  void disableTurnIndicators();
  void showProgressNotification(const std::string& message);
  void hideProgressNotification();
  bool isOnlineGame() const;

  // The turn.
  void setCurTurn(int playerID);
  void setPlayerTurn();
  void updatePlayerStatus();
  void onCardTap(Card* card);
  void onColorSelected(int colorVal);
  void onDiscardSlotTap(engine::GameObject* slot);
  void onDeckTap(int index);
  void onSingleCardDealComplete();
  void onPass();
  void onEndTurnTap(int playerindex, bool isManualClick);
  void onPlayerTapsDiscardSlot(engine::GameObject* slot, int playerIdex);
  void onPlayerCardAddedToCenterPile(int playerIndex);
  void onPostEndTurn(int playerindex, bool isManualClick);
  void onplayerTapsEndTurn(int playerId, int ruvoPenalty);
  void onTurnOver(bool isShowRes, bool forceSwitch);
  void setNextPlayerTurn(int curPlayerId, bool isForceSetNext);
  bool isSkiNextPlayerTurn() const;
  int getNextPlayerIndex(int curPlayerIndex, bool isSkipNextTurn) const;
  int getNextPlayerIndexEx(int curPlayerIndex) const;
  RuvoPlayer* getNextPlayerToPlay(int curPlayerId, bool isForceSetNext);
  void reverseGameDirection();
  void showActionAnim(CardType cardType);
  void playAi(int playerindex, PlaySteps step);
  // Computer turns wait: the application is in the background at an online table, or the player has
  // paused an offline game (online the others play on, so the pause screen only covers the table).
  bool computerTurnsHeld() const;
  void onNoMatchForAi();
  void onPlayTimeOut(int seatId);
  void onHandleLocalTimeout(int seatId);
  void onHandleOnlineTimeout(int seatId);
  void startTimer(int playerIndex);
  void stopAllTimers();
  void enableTurnIndicator();
  void enableTurnIndicator(int index);
  void enableDeckGlow();
  void inVokeCanPlay();
  void updatePlayersCardCount();
  RuvoPlayer* getCurPlayer();
  RuvoPlayer* getPlayer(int playerId);
  RuvoPlayer* getPlayerByBackendId(const std::string& backendId);
  Card* getTopCardInCenterPile() const;
  bool isMyTurn() const { return mCurPlayerIndex == YOU; }
  // The local player holds more cards than it may draw with and nothing playable: it may pass at once.
  bool isLocalPlayerStuck() const;

  // Shouts, penalties, recycling.
  void updateRuvoState(RuvoPlayer& player);
  void onPlayerShoutRuvo();
  void onOnterPlayerShoutsRuvo(int playerId, int forPlayerId);
  void showRuvoAnim(int playerIndex);
  void onRuvoPenaltyCardsDealt(int number, const std::string& name);
  void checkForDeckEmpty();
  // Moves every pile card but the top one behind the undrawn part of the deck, in play order. True when
  // anything moved.
  bool recyclePile();
  // Deals from the deck as CardManager.deal does, recycling the pile first when the deck holds fewer
  // undrawn cards than the deal needs (the same rule on every client), then dealing what exists.
  void dealFromDeck(int from, int toHowMany, int howManyCards, bool isSortingReq,
                    CardManager::DealCallback callback);

  // Round end and results.
  bool isRoundEnded() const;
  int isGameEnded() const;
  void showResultScreen();
  void startNewGameTimer();
  void cancelNewGameTimer();
  void resetForNewGame();
  void setPlayStateForAll(RuvoPlayer::PlayerState state);

  // Online: seating, the deck, moves of other clients, room events (table/game_scene_online.cpp).
  void onStart();
  // The gate for moves of other clients: seated, the local seat active, not catching up.
  bool canReceiveRPC() const;
  // Seats without a room player behind them (computer fillers and departed humans).
  int getTrueAIsCount() const;
  void initRoomPlayerList(const std::vector<int>& ids, const std::vector<std::string>& names,
                          const std::vector<int>& avatars, const std::vector<int>& bets, bool isRejoined);
  void initKeloPlayerList(const std::vector<KeloPlayer>& entries);
  void invokeInitPlayers();
  // Host: closes the room and seats its members `delay` seconds later, once the room service has
  // confirmed the room closed (every join it accepted before the close has reached this client by then).
  void closeRoomAndSeat(double delay);
  void seatWhenRoomClosed();
  void letMasterShareDeck();
  void onRecvdDeckFromMaster(const std::vector<std::string>& deckList);
  void onPlayOnlineGame();
  void startRoomWaitTimer();
  void resetRoomWaitTimer();
  void cancelRoomWaitTimer();
  // "discardSlotTap" of another client; refused (not applied) unless the seat whose turn runs holds the
  // card, the slot exists and the card may be played.
  void onDiscardSlotTap(int playerId, const std::string& slotName, const std::string& card, int color);
  // "deckTapByPlayer" of another client; refused unless that seat's turn runs and it may still draw.
  void onDeckTapByOtherPlayer(int playerId);
  void showColorChangedNotice(int color);
  // "passByPlayer": that seat's time-out count goes back to 0 and it shows the pass badge.
  void onPassByPlayer(int playerId);
  // "playerRejoined": that seat is active and played by its human again.
  void onOtherPlayerRejoined(int playerId);
  // "playerPaused": a pausing player's seat is inactive.
  void onOtherPlayerPaused(int playerId, bool isPaused);
  // "onReceiveProfile".
  void onReceiveProfile(int playerId, int avatar, const std::string& name, const std::string& backendId);
  // "receiveChatMsg": on a private table a chat line for the panel, on a random table a bubble at the
  // sender's seat.
  void onReceiveChatMsg(int from, const std::string& message);
  void onRecvChat(const std::string& message);
  void ShowChatWindow();
  void hideChatWindow();
  void enableChatButton();
  void onNewPlayerJoinedRoom(int actorNumber, bool isRejoined);
  // The host's seat list leaves this client out: it leaves the room and, at a random table, looks for
  // another one.
  void onLeftOutOfSeating();
  void onPlayerLeftRoom(int actorNumber, bool isIntentional);
  void onMasterClientSwitched();
  void showRoomCodeDlg();
  void onShareRoomCodeDlg();
  void showRejoinNotification(const std::string& message);
  void hideRejoinNotification();
  // The services answer again while the room connection held through their silence.
  void onNetworkRestored();
  void hideOtherPlayers();
  // What the room layer does to the table when every client moves to a new room.
  void clearForNewRoom();

  // Catching up, pauses and the running table as a record (table/game_scene_sync.cpp).
  KeloData getKeloData();
  std::vector<std::string> getKeloPlayersData() const;
  void onReceieveCurrentGameData(const std::string& gameData, const std::vector<std::string>& playerData,
                                 bool allAis);
  // Host: a lone request for the running table still open a few seconds on (see game_scene_sync.cpp).
  void answerLoneRequestLate();
  void onJoinedGameRoom(bool isMaster, bool isRejoined);
  void onPlayerRejoined();
  void handleOnResume();
  void handleResumeInResultScreen();
  void showTimeOutMsg();
  void OnApplicationPause(bool paused) override;
  // A stable 64-bit hash of what every client of a table must agree on: each seat's hand (seats by
  // player id, a hand as its sorted codes), the pile in play order, the deck and its pointer, the
  // direction, the running colour and whose turn it is. `turnPlayerId` names the turn (the host hashes
  // with the id it is about to name; a receiver hashes with the id it received, before starting that
  // turn); without it the running turn counts.
  uint64_t tableHash(int turnPlayerId) const;
  uint64_t tableHash() const;
  static std::string hashHex(uint64_t hash);
  // The canonical text the hash is taken over (for a log line when copies differ).
  std::string tableHashText(int turnPlayerId) const;

  Deck* deck() const;
  RuvoPlayer* seat(int index) const;
  int seatOfId(int playerId) const;
  // Increases with every new game; timed steps started for an older game do nothing.
  uint64_t gameEpoch() const { return mGameEpoch; }

 private:
  engine::Routine playAiRoutine(int playerindex, PlaySteps step, uint64_t epoch);
  // Waits `seconds` of game time, then for as long as computer turns are held (or the game changed).
  engine::Routine computerWait(double seconds, uint64_t epoch);
  void finishTurnAfterEffect(int playerIndex);
  void toast(const std::string& text);
  std::string penaltyText() const;
  int shoutPromptKey(bool online) const;  // an LKeys value, -1 for none
  void subscribe();
  void completeResultScreen(UIGameOverPanel* panel);
  void adaptOpponentLayout();
  void beginOnlineTable(bool freshTable);
  // Logs one line for a refused move of another client and asks the host for the running table.
  void refuseMove(const std::string& what);
  int localId() const;
  bool isPrivateTable() const;
  double secondsSince(std::chrono::system_clock::time_point t) const;
  void requestRunningTable(bool markRejoining);
  void catchUpBetweenGames(const std::vector<KeloPlayer>& records, const KeloData& data);
  void applyProfile(RuvoPlayer& player, const PlayerProfileCC& profile);
  void onTurnEndedAsAlone(bool localTurn);
  // Host: the turn of a seat whose client has gone ended here without its "turnOver".
  void nameSuccessorOfGoneSeat(const RuvoPlayer& leaver);
  bool layoutAdapted_ = false;

  std::vector<engine::Subscription> subscriptions_;
  uint64_t mGameEpoch = 1;
};

}  // namespace ruvo
