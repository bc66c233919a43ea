/*
 * Routes changes of the player's values to the run's state, the backend callbacks and the device
 * store. A coin change goes to the Currency balance when the profile is online-tracked and a
 * balance exists; otherwise it goes straight to the device balance. Currency announces the change,
 * may send a backend request, and then mirrors the result to the device. InitCurrency() must run
 * before the balance path can be taken. A cached profile record is patched by several setters and
 * rebuilt in full by GetProfileCC().
 */
#include "backend/player_profile.h"

#include "backend/player_preference.h"
#include "common/sound_manager.h"

namespace ruvo {

namespace {
// Without a SoundManager instance the coin change goes on silently.
void playCoinSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CoinJingle, 1.0f);
}

// The old balance is read before it is overwritten because the event carries both: going from 1000
// to 950 raises (1000, 950), provided offlineCoinEventWanted() holds.
void setDeviceCoins(int coins) {
  const int old = PlayerPreference::coins();
  PlayerPreference::setCoins(coins);
  if (PlayerProfile::offlineCoinEventWanted())
    PlayerPreference::onPlayerOfflineCoinsUpdatedEvent.Raise(old, coins);
}
}  // namespace

// Announces the starting balance as a change from 0. No request goes out and the device copy is
// not touched here; InitCurrency() writes that copy.
Currency::Currency(int coins) {
  setTotalCoins(coins);
  onPlayerCoinsUpdatedEvent.Raise(0, _totalCoins);
}

// Sets the run's balance with the coin sound only. The event, the request and the device copy
// belong to change(), so calling this directly leaves the device balance as it was.
void Currency::setTotalCoins(int coins) {
  playCoinSound();
  _totalCoins = coins;
}

// Subtracting 50 from 1000 sets 950, raises (1000, 950), requests (50, false) and stores 950 on
// the device. The request carries the amount and direction, not the new balance. A handler run by
// the event comes before the device write and would still read 1000 there.
void Currency::change(int amount, bool add, bool request) {
  const int old = _totalCoins;
  setTotalCoins(add ? old + amount : old - amount);
  onPlayerCoinsUpdatedEvent.Raise(old, _totalCoins);
  if (request && backendRequest) backendRequest(amount, add);
  setDeviceCoins(_totalCoins);
}

void Currency::AddCoins(int amount) {
  change(amount, true);
}
void Currency::SubtractCoins(int amount) {
  change(amount, false);
}
void Currency::CreditPaid(int amount) {
  change(amount, true, false);
}

// The callback is tested before it is called, because calling an empty std::function throws. Login
// is not part of this test, so callers that need a balance also check `_currency`.
bool PlayerProfile::isOnlineTracked() {
  return context.skinIsOnline && context.connected && context.connected();
}

bool PlayerProfile::offlineCoinEventWanted() {
  return context.backendManagerPresent && (!context.skinIsOnline || !context.loggedInThisRun);
}

std::string PlayerProfile::playerName() {
  return PlayerPreference::playerName();
}
// The event comes last, so a handler that reads the name back gets the new one from both the store
// and the cached record.
void PlayerProfile::setPlayerName(const std::string& name) {
  PlayerPreference::setPlayerName(name);
  _playerProfileCC.UpdatePlayerName(name);
  onPlayerNameUpdatedEvent.Raise(name);
}

// An empty run value means that no id was set in this run; the id stored by an earlier run then
// applies. Setting an empty id clears both.
std::string PlayerProfile::backendID() {
  return _backendID.empty() ? PlayerPreference::backendAccountID() : _backendID;
}
void PlayerProfile::setBackendID(const std::string& id) {
  _backendID = id;
  PlayerPreference::setBackendAccountID(id);
  _playerProfileCC.UpdateBackendID(id);
}

int PlayerProfile::guestAvatarIndex() {
  return PlayerPreference::avatarIndex();
}
void PlayerProfile::setGuestAvatarIndex(int index) {
  _playerProfileCC.UpdateGuestAvatarID(index);
  PlayerPreference::setAvatarIndex(index);
}

int PlayerProfile::totalCoins() {
  if (isOnlineTracked() && _currency) return _currency->totalCoins();
  return PlayerPreference::coins();
}

int PlayerProfile::playerXP() {
  return isOnlineTracked() ? _xp : PlayerPreference::playerXP();
}
// Negative XP becomes 0 before it is used, so -5 reaches the backend, the device and the event as
// 0.
void PlayerProfile::setPlayerXP(int xp) {
  _xp = xp < 0 ? 0 : xp;
  if (isOnlineTracked() && context.writePlayerData) context.writePlayerData("playerXP", std::to_string(_xp));
  PlayerPreference::setPlayerXP(_xp);
  onPlayerXPModifiedEvent.Raise(_xp);
}

// The choice depends on the skin alone, not on the connection: with an online skin the run's
// counter keeps being reported when the network drops.
int PlayerProfile::gamesPlayed() {
  return context.skinIsOnline ? _gamesPlayed : PlayerPreference::gamesPlayed();
}
void PlayerProfile::setGamesPlayed(int value) {
  _gamesPlayed = value;
  if (isOnlineTracked() && context.backendManagerPresent && context.writePlayerData)
    context.writePlayerData("gamesPlayed", std::to_string(value));
  PlayerPreference::setGamesPlayed(value);
}

int PlayerProfile::gamesWon() {
  return context.skinIsOnline ? _gamesWon : PlayerPreference::gamesWon();
}
void PlayerProfile::setGamesWon(int value) {
  _gamesWon = value;
  if (isOnlineTracked() && context.backendManagerPresent && context.writePlayerData)
    context.writePlayerData("gamesWon", std::to_string(value));
  PlayerPreference::setGamesWon(value);
}

// emplace replaces an earlier balance, and the new Currency plays the sound and raises its event
// before the device copy is written.
void PlayerProfile::InitCurrency(int coins) {
  _currency.emplace(coins);
  setDeviceCoins(coins);
}

void PlayerProfile::InitGameCounters(int gamesPlayed, int gamesWon) {
  _gamesPlayed = gamesPlayed;
  _gamesWon = gamesWon;
  PlayerPreference::setGamesPlayed(gamesPlayed);
  PlayerPreference::setGamesWon(gamesWon);
}

// Online-tracked with a backend balance: the balance changes (and the device copy follows). Everything
// else, including an online skin whose login has not produced a balance yet, changes the device balance,
// so that no stake or win is lost while the backend is out of reach.
void PlayerProfile::changeCoins(int amount, bool add) {
  if (isOnlineTracked() && _currency) {
    if (add)
      _currency->AddCoins(amount);
    else
      _currency->SubtractCoins(amount);
  } else {
    const int coins = PlayerPreference::coins();
    setDeviceCoins(add ? coins + amount : coins - amount);
    // setDeviceCoins() is silent, so the sound is played here; on the other branch Currency plays
    // it.
    playCoinSound();
  }
  if (_currency) _playerProfileCC.UpdateTotalCoins(_currency->totalCoins());
}

void PlayerProfile::AddCoins(int amount) {
  changeCoins(amount, true);
}
void PlayerProfile::SubtractCoins(int amount) {
  changeCoins(amount, false);
}

// Tests for a balance but not for the connection: no request has to be sent, so the credit can be
// booked even when the profile is not online-tracked.
void PlayerProfile::AddCoinsPaidByBackend(int amount) {
  if (_currency) {
    _currency->CreditPaid(amount);
    _playerProfileCC.UpdateTotalCoins(_currency->totalCoins());
  } else {
    setDeviceCoins(PlayerPreference::coins() + amount);
    playCoinSound();
  }
}

// Replaces the whole cached record with current values. The stake enters the record here alone,
// since a new stake in the preferences does not patch the cache.
PlayerProfileCC PlayerProfile::GetProfileCC() {
  _playerProfileCC =
      PlayerProfileCC(PlayerPreference::playerName(), backendID(), PlayerPreference::avatarIndex(),
                      totalCoins(), PlayerPreference::playerBet());
  return _playerProfileCC;
}

// Leaves the device store, the event subscriptions and Currency::backendRequest as they are; a
// test that changed those has to restore them itself.
void PlayerProfile::resetForTests() {
  context = ProfileContext{};
  _currency.reset();
  _backendID.clear();
  _xp = _gamesPlayed = _gamesWon = 0;
  _playerProfileCC = PlayerProfileCC{};
}

}  // namespace ruvo
