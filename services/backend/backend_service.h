// The game backend's request handling, apart from HTTP: an operation name, a JSON body and the session
// ticket go in; an HTTP status and a JSON body come out. The HTTP routes (backend_routes.h) only carry
// requests to Handle(), so every rule here is testable without a socket and identical over one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/wire/fortune_wheel.h"
#include "services/backend/api_error.h"
#include "services/backend/rate_limiter.h"
#include "services/backend/title_content.h"
#include "services/storage/store.h"

namespace ruvo::backend {

// Session tickets: the backend issues one at every login and checks it on every other call.
struct TicketHooks {
  // A signed ticket for the player that expires at `expiresUnixMs`.
  std::function<std::string(const std::string& playerId, int64_t expiresUnixMs)> issue;
  // The player id of a genuine, unexpired ticket; nullopt otherwise.
  std::function<std::optional<std::string>(const std::string& ticket)> verify;
};

struct BackendClock {
  std::function<int64_t()> unixMs;    // wall clock: timestamps, ticket expiry, the weekly reset
  std::function<int64_t()> steadyMs;  // monotonic: rate limits, file checks
  static BackendClock System();
};

// What one player may store and claim. The game awards its winnings on the client, so the backend bounds
// what a client can grant itself: no more per call than one game can pay, no more per hour than a
// player can win, counters that only grow a plausible step at a time.
struct PlayerLimits {
  size_t maxValueBytes = 32 << 10;  // one player data value; the game's largest, "achievements", is ~3 KB
  size_t maxKeysPerPlayer = 32;     // records one player may keep; the game writes six
  // The most one currency/add may grant: the largest stake's winnings, 500 coins from each of four seats.
  int64_t maxCoinsPerAdd = 2000;
  RateLimit coinsPerHour{200000, 200000 / 3600.0};  // a hundred such wins an hour, spent at once or spread
  int64_t maxBalance = 2147483647;                  // what the game's coin count holds
  int64_t maxCounter = 2147483647;                  // "playerXP", "gamesPlayed", "gamesWon"
  // Growth of "gamesPlayed" and of "gamesWon" (each its own budget): at most `burst` in one write, refilled
  // at one game per 20 s, the shortest a game with its result countdown takes.
  RateLimit counterGrowth{30, 1 / 20.0};
};

// A rewarded-video placement: what a completed view pays, and how long after its start (on the server's
// clock) a completion is accepted. The wheel's placement (wire::kWheelVideoPlacement) pays a wheel spin
// instead of coins: its reward is not read.
struct AdPlacement {
  int64_t reward = 50;
  int64_t minSeconds = 15;
};

struct BackendOptions {
  std::filesystem::path dataDir;  // title-data.json and news.json live here
  RateLimit rateLimit;
  PlayerLimits limits;
  int64_t ticketLifetimeMs = 24LL * 3600 * 1000;
  std::map<std::string, int64_t> startingBalances{{"CN", 1000}};
  int64_t titleCheckIntervalMs = 1000;
  std::map<std::string, AdPlacement> adPlacements{{"rewardedVideo", {}},
                                                  {std::string(wire::kWheelVideoPlacement), {0, 15}}};

  // The reward wheel's draw: a whole number from 1 to `weightSum`, inclusive, each equally likely. Empty:
  // the service seeds its own generator from the system's random device. Tests inject a known sequence.
  std::function<int64_t(int64_t weightSum)> wheelDraw;
  // Between two free spins of the wheel.
  int64_t wheelFreeSpinWaitMs = wire::kWheelFreeSpinWaitMs;
};

struct BackendRequest {
  std::string operation;       // "login", "player-data/update", ... (the path after "/api/")
  std::string body;            // JSON text; empty counts as {}
  std::string ticket;          // empty when the request carried none
  std::string idempotencyKey;  // the Idempotency-Key header of a write; empty when it carried none
};

struct BackendResponse {
  int status = 200;
  std::string body;           // JSON text
  int retryAfterSeconds = 0;  // > 0: send a Retry-After header
  bool replayed = false;      // the answer of an earlier call with the same idempotency key
};

class BackendService {
 public:
  BackendService(std::shared_ptr<storage::Store> store, TicketHooks tickets, BackendOptions options,
                 BackendClock clock = BackendClock::System());

  // Thread-safe; may block on the store.
  BackendResponse Handle(const BackendRequest& request);

  // Looks at a request before its body is read: an unknown operation, a missing or bad ticket, or a
  // declared body above the operation's limit is refused here (the same answer Handle would give), so
  // the HTTP layer never reads such a body.
  std::optional<BackendResponse> Admit(const std::string& operation, const std::string& ticket,
                                       std::optional<uint64_t> declaredBodyBytes) const;
  // The largest body `operation` accepts: what its largest legal request needs.
  size_t MaxBodyBytes(const std::string& operation) const;

  // Whether `operation` names an operation (the HTTP layer answers 404 for others).
  bool Knows(const std::string& operation) const;

 private:
  using Json = nlohmann::json;
  struct Caller {
    std::string playerId;
    storage::RequestKey* key = nullptr;  // the write's idempotency key, when it carried one
  };
  using Operation = Json (BackendService::*)(const Caller&, const Json&);
  struct Route {
    Operation run;
    bool needsTicket;
    size_t maxBodyBytes;
    bool keyed = false;  // a write that takes an idempotency key
  };

  Json Login(const Caller&, const Json& body);
  Json UpdateDisplayName(const Caller&, const Json& body);
  Json UpdateAvatarUrl(const Caller&, const Json& body);
  Json UpdatePlayerData(const Caller&, const Json& body);
  Json GetPlayerData(const Caller&, const Json& body);
  Json GetAccountInfo(const Caller&, const Json& body);
  Json GetStatistics(const Caller&, const Json& body);
  Json GetTitleData(const Caller&, const Json& body);
  Json GetTitleNews(const Caller&, const Json& body);
  Json GetLeaderboard(const Caller&, const Json& body);
  Json GetFriends(const Caller&, const Json& body);
  Json AddFriend(const Caller&, const Json& body);
  Json AddCurrency(const Caller&, const Json& body);
  Json SubtractCurrency(const Caller&, const Json& body);
  Json GetAchievements(const Caller&, const Json& body);
  Json IncrementAchievement(const Caller&, const Json& body);
  Json StartAdView(const Caller&, const Json& body);
  Json CompleteAdView(const Caller&, const Json& body);

  // The free-reward wheel (wheel_operations.cpp).
  Json GetWheel(const Caller&, const Json& body);
  Json SpinWheel(const Caller&, const Json& body);
  Json GetDailyRewards(const Caller&, const Json& body);
  Json ClaimDailyReward(const Caller&, const Json& body);

  Json ChangeCurrency(const Caller&, const Json& body, bool subtract);
  // Checks the counter records of a write and charges their growth; what was charged is added to `charged`.
  void ChargeCounters(const Caller&, const std::vector<storage::DataWrite>& writes,
                      std::vector<std::pair<std::string, double>>* charged);
  Json AccountJson(const storage::Account& account, bool own) const;
  // The most player data one answer carries: every record a player may keep, at their largest.
  size_t MaxDataAnswerBytes() const;
  Json StatisticsJson(const std::string& playerId);
  void RequireAccount(const std::string& playerId);

  std::shared_ptr<storage::Store> store_;
  TicketHooks tickets_;
  BackendOptions options_;
  BackendClock clock_;
  RateLimiter limiter_;
  RateLimiter coinBudget_;
  RateLimiter counterBudget_;
  TitleContent title_;
  std::map<std::string, Route> routes_;
};

}  // namespace ruvo::backend
