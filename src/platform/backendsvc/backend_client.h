// The client of the game backend (ruvo-server's "/api/..." routes): the operations the game's backend
// manager calls. Requests run on an I/O thread; every callback runs on the main thread, from the
// dispatch queue's Drain(), in the order the answers arrived. Callbacks of a destroyed client never run.
// A write (profile, player data, friends, currency) carries an idempotency key and is sent again, with
// the same key, while it fails in a way that may pass (no answer, 503, 429, 500): the server applies it
// once however many of the attempts reach it. Its callback gets the last attempt's answer.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/backendsvc/http_worker.h"
#include "platform/engine/dispatch_queue.h"

namespace ruvo::backendsvc {

// Codes of the backend's error body, plus kNoConnection for requests that got no HTTP answer.
enum class BackendErrorCode : int {
  kNone = 0,
  kNoConnection = -1,
  kNotLoggedIn = -2,
  kInvalidParams = 1000,
  kAccountNotFound = 1001,
  kInsufficientFunds = 1059,
  kNotAuthenticated = 1074,
  kNotAuthorized = 1089,
  kServiceUnavailable = 1123,
  kUsersAlreadyFriends = 1183,
  kTooManyRequests = 1199,
  kDailyRewardNotDue = 1214,
  kAdViewNotFound = 1220,
  kAdViewNotReady = 1221,
  kAdViewAlreadyPaid = 1222,
  kAdViewSuperseded = 1223,
  kFreeSpinNotDue = 1224,
  kAdViewWrongPlacement = 1225,
};

struct BackendError {
  int httpStatus = 0;
  int code = 0;               // a BackendErrorCode value (other server codes pass through as numbers)
  std::string error;          // the code's name
  std::string errorMessage;   // for logs; the game shows its own texts
  int retryAfterSeconds = 0;  // with kTooManyRequests
  // Whether sending the same request again can succeed without changing it.
  bool Retryable() const;
};

struct BackendResult {
  bool ok = false;
  nlohmann::json data;  // the answer's JSON when ok
  BackendError error;   // when not ok
};
using BackendCallback = std::function<void(const BackendResult&)>;

struct LeaderboardEntry {
  int position = 0;
  std::string playerId;
  std::string displayName;
  int64_t statValue = 0;
  std::string avatarUrl;
};
struct FriendEntry {
  std::string playerId;
  std::string displayName;
  std::string avatarUrl;
};
std::vector<LeaderboardEntry> ParseLeaderboard(const nlohmann::json& data);
std::vector<FriendEntry> ParseFriends(const nlohmann::json& data);

struct BackendClientOptions {
  int writeAttempts = 4;  // a write is sent at most this many times
  // Before the second attempt; doubled before each later one. A longer Retry-After wins.
  std::chrono::milliseconds firstRetryDelay{500};
  long timeoutMs = 15000;  // of one attempt
  // With an https:// base: a PEM file of the private authority that signed the server's certificate
  // (empty: the system's authorities).
  std::string caFile;
};

class BackendClient {
 public:
  // `baseUrl` like "http://127.0.0.1:7350" or "https://games.example:7350". The queue must outlive the
  // client.
  BackendClient(std::string baseUrl, engine::DispatchQueue& mainThread, BackendClientOptions options = {});
  ~BackendClient();

  // Logs in (creating the account when `createAccount`); on success the client keeps the session
  // ticket for every later call. The data holds playerId, sessionTicket, newlyCreated and payload.
  void LoginWithCustomId(const std::string& customId, bool createAccount, BackendCallback done);
  bool LoggedIn() const;
  std::string PlayerId() const;
  // Forgets the ticket (logging out).
  void Logout();

  void UpdateDisplayName(const std::string& name, BackendCallback done);
  void UpdateAvatarUrl(const std::string& url, BackendCallback done);
  // One transaction; a value of nullopt deletes the key.
  void UpdatePlayerData(const std::map<std::string, std::optional<std::string>>& data, bool isPublic,
                        BackendCallback done);
  // Own records when `playerId` is empty; another player's public records otherwise.
  void GetPlayerData(const std::string& playerId, const std::vector<std::string>& keys, BackendCallback done);
  void GetAccountInfo(const std::string& playerId, BackendCallback done);
  void GetTitleNews(int count, BackendCallback done);
  void GetLeaderboard(const std::string& statisticName, int maxResults, BackendCallback done, int start = 0);
  void GetFriends(BackendCallback done);
  void AddFriend(const std::string& friendPlayerId, BackendCallback done);
  void AddCurrency(const std::string& code, int64_t amount, BackendCallback done);
  void SubtractCurrency(const std::string& code, int64_t amount, BackendCallback done);

  // Rewarded videos: the server pays a view it saw start, once, and only after the placement's seconds
  // have passed on its own clock. Start answers viewId, minSeconds, reward and currency; complete answers
  // rewardPaid and balance, or AdViewNotReady (409, retryAfterSeconds: the seconds still to run). A start is
  // not retried (a second start would supersede the first); a completion is, with its key.
  void StartAdView(const std::string& placement, BackendCallback done);
  void CompleteAdView(const std::string& viewId, BackendCallback done);
  // The reward wheel: its sectors, price and the server's time of the next free spin; a spin, whose
  // sector and prize the server draws and pays (the answer has sector, prizePaid, balance and
  // nextFreeSpinMs). A free spin before it is due fails with kFreeSpinNotDue. (A video spin, "wheel/spin"
  // {viewId}, fails with the ad views' codes, kAdViewWrongPlacement for a view not of the wheel's placement.)
  void GetWheel(BackendCallback done);
  void SpinWheel(bool free, BackendCallback done);

  // Waits up to `timeout` for the answers of every request sent so far, retries included; true when all
  // came. Their callbacks still run from the dispatch queue's next Drain().
  bool WaitForAnswers(std::chrono::milliseconds timeout) { return worker_.WaitIdle(timeout); }

  // GET of a file the server serves beside the API (`path` like "/avatars/a.png"), without a ticket and
  // without retries; the callback gets the HTTP status (0: no answer, or a body above `maxBytes`) and
  // the body.
  void Fetch(const std::string& path, size_t maxBytes,
             std::function<void(int status, std::string body)> done);
  const std::string& BaseUrl() const { return baseUrl_; }

  // Any operation by name ("news/get", ...), for what has no method of its own.
  void Call(const std::string& operation, const nlohmann::json& body, BackendCallback done);

 private:
  enum class Kind { kLogin, kRead, kWrite };
  void Send(const std::string& operation, const nlohmann::json& body, BackendCallback done, Kind kind);
  // Sends attempt `attempt` of `request` after `delay`; a write that fails retryably sends the next.
  void Submit(HttpCall request, int attempt, std::chrono::milliseconds delay, BackendCallback done,
              Kind kind);
  std::string NewIdempotencyKey();

  std::string baseUrl_;
  BackendClientOptions options_;
  engine::DispatchQueue& mainThread_;
  std::shared_ptr<std::atomic<bool>> alive_;
  mutable std::mutex mutex_;
  std::string ticket_;
  std::string playerId_;
  std::mt19937_64 keys_;  // under mutex_
  HttpWorker worker_;     // last: its thread stops before the members it uses go
};

}  // namespace ruvo::backendsvc
