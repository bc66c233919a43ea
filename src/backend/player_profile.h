// The one façade through which the player's name, avatar, coins, XP and game counters change. Each value
// is backend-tracked when the skin plays online and the device is connected; every change is mirrored to
// the device store.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "backend/player_profile_cc.h"
#include "platform/engine/event.h"

namespace ruvo {

// The backend coin balance, created after a login payload was processed.
class Currency {
 public:
  static inline engine::Event<int, int> onPlayerCoinsUpdatedEvent;
  // Sends an add (true) or subtract (false) of `amount` coins "CN" to the backend; fire and forget.
  static inline std::function<void(int amount, bool add)> backendRequest;

  explicit Currency(int coins);
  int totalCoins() const { return _totalCoins; }
  void setTotalCoins(int coins);
  void AddCoins(int amount);
  void SubtractCoins(int amount);
  // Coins the backend already added to its balance (a reward it paid): no request goes out.
  void CreditPaid(int amount);

 private:
  void change(int amount, bool add, bool request = true);
  int _totalCoins = 0;
};

// What the profile needs to know of the world around it; the backend and UI layers fill it in.
struct ProfileContext {
  bool skinIsOnline = false;           // the current skin's GameData.gameMode is Online
  std::function<bool()> connected;     // network reachability; none: not connected
  bool backendManagerPresent = false;  // the backend manager exists
  bool loggedInThisRun = false;        // a backend login succeeded in this run
  // Writes one player data record to the backend (key, decimal value).
  std::function<void(const std::string& key, const std::string& value)> writePlayerData;
};

class PlayerProfile {
 public:
  static inline ProfileContext context;
  static inline engine::Event<const std::string&> onPlayerNameUpdatedEvent;
  static inline engine::Event<int> onPlayerXPModifiedEvent;

  static bool isOnlineTracked();
  static bool offlineCoinEventWanted();

  static std::string playerName();
  static void setPlayerName(const std::string& name);
  static std::string backendID();
  static void setBackendID(const std::string& id);
  static int guestAvatarIndex();
  static void setGuestAvatarIndex(int index);
  static int totalCoins();
  static int playerXP();
  static void setPlayerXP(int xp);
  static int gamesPlayed();
  static void setGamesPlayed(int value);
  static int gamesWon();
  static void setGamesWon(int value);

  static void InitCurrency(int coins);
  // The backend's game counters after a login: the run's values and the device copies, written nowhere.
  static void InitGameCounters(int gamesPlayed, int gamesWon);
  static void AddCoins(int amount);
  static void SubtractCoins(int amount);
  // Coins the backend paid itself (an achievement's reward): the run's balance and the device copy follow,
  // and no currency request is sent, since the backend's balance already holds them.
  static void AddCoinsPaidByBackend(int amount);
  static PlayerProfileCC GetProfileCC();
  static const PlayerProfileCC& cachedProfileCC() { return _playerProfileCC; }
  static bool hasCurrency() { return _currency.has_value(); }

  // Back to the state of a fresh start of the application (tests and tools).
  static void resetForTests();

 private:
  static void changeCoins(int amount, bool add);
  static inline std::optional<Currency> _currency;
  static inline std::string _backendID;
  static inline int _xp = 0, _gamesPlayed = 0, _gamesWon = 0;
  static inline PlayerProfileCC _playerProfileCC;
};

}  // namespace ruvo
