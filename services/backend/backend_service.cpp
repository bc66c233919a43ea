/*
 * Turns an operation name, a JSON body and a ticket into a status and a JSON answer, using one
 * table that maps each operation to its handler and rules. Admit applies the table to a request
 * whose body is still unread; Handle checks again, charges the player's rate limit, parses the
 * body, attaches an idempotency key and runs the handler. Handlers return JSON on success and
 * leave by exception otherwise, and Handle turns every std::exception into an error answer. The
 * table is filled in the constructor, and the code here only looks it up afterwards.
 */
#include "services/backend/backend_service.h"

#include <openssl/sha.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "services/backend/input_rules.h"
#include "services/backend/request_fields.h"
#include "services/backend/wheel_draw.h"

namespace ruvo::backend {

namespace {

bool IsIdempotencyKey(const std::string& key) {
  if (key.empty() || key.size() > 64) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// What a key was first used for: the operation and its arguments (the parsed body, whose keys print sorted,
// so spacing and field order do not matter), as a SHA-256 in hex.
std::string RequestDigest(const std::string& operation, const nlohmann::json& body) {
  // The operation is part of the text, so one key sent to two operations gives two digests even
  // with equal bodies. The replace handler matters because dump would otherwise throw on invalid
  // UTF-8.
  const std::string text =
      operation + "\n" + body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each byte gives two digits, high half first: 0xAF becomes "af", and the 32 bytes make 64
  // characters.
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace

BackendClock BackendClock::System() {
  using namespace std::chrono;
  return {[] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); },
          [] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); }};
}

// The limiters and title_ read options_, not the parameter, which has been moved from by then.
// This relies on options_ being declared before them in the class, since members are initialised
// in declaration order.
BackendService::BackendService(std::shared_ptr<storage::Store> store, TicketHooks tickets,
                               BackendOptions options, BackendClock clock)
    : store_(std::move(store)),
      tickets_(std::move(tickets)),
      options_(std::move(options)),
      clock_(std::move(clock)),
      limiter_(options_.rateLimit),
      coinBudget_(options_.limits.coinsPerHour),
      counterBudget_(options_.limits.counterGrowth),
      title_(options_.dataDir, options_.titleCheckIntervalMs) {
  const size_t dataWrite = DataWriteBodyBytes(options_.limits.maxValueBytes);
  // Each row holds the handler, whether a ticket is needed, the body limit and, when given,
  // whether an idempotency key is honoured. Only login goes without a ticket. A row that omits the
  // last value, such as ads/start, ignores any key sent with it.
  routes_ = {
      {"login", {&BackendService::Login, false, kSmallBodyBytes}},
      {"display-name/update", {&BackendService::UpdateDisplayName, true, kSmallBodyBytes, true}},
      {"avatar-url/update", {&BackendService::UpdateAvatarUrl, true, kSmallBodyBytes, true}},
      {"player-data/update", {&BackendService::UpdatePlayerData, true, dataWrite, true}},
      {"player-data/get", {&BackendService::GetPlayerData, true, kKeyListBodyBytes}},
      {"account-info/get", {&BackendService::GetAccountInfo, true, kSmallBodyBytes}},
      {"statistics/get", {&BackendService::GetStatistics, true, kSmallBodyBytes}},
      {"title-data/get", {&BackendService::GetTitleData, true, kKeyListBodyBytes}},
      {"news/get", {&BackendService::GetTitleNews, true, kSmallBodyBytes}},
      {"leaderboard/get", {&BackendService::GetLeaderboard, true, kSmallBodyBytes}},
      {"friends/get", {&BackendService::GetFriends, true, kSmallBodyBytes}},
      {"friends/add", {&BackendService::AddFriend, true, kSmallBodyBytes, true}},
      {"currency/add", {&BackendService::AddCurrency, true, kSmallBodyBytes, true}},
      {"currency/subtract", {&BackendService::SubtractCurrency, true, kSmallBodyBytes, true}},
      {"achievements/get", {&BackendService::GetAchievements, true, kSmallBodyBytes}},
      {"achievements/increment", {&BackendService::IncrementAchievement, true, kSmallBodyBytes, true}},
      {"ads/start", {&BackendService::StartAdView, true, kSmallBodyBytes}},
      {"ads/complete", {&BackendService::CompleteAdView, true, kSmallBodyBytes, true}},
      {"wheel/get", {&BackendService::GetWheel, true, kSmallBodyBytes}},
      {"wheel/spin", {&BackendService::SpinWheel, true, kSmallBodyBytes, true}},
      {"dailyreward/get", {&BackendService::GetDailyRewards, true, kSmallBodyBytes}},
      {"dailyreward/claim", {&BackendService::ClaimDailyReward, true, kSmallBodyBytes, true}},
  };
  if (!options_.wheelDraw) options_.wheelDraw = RandomWheelDraw();
}

namespace {

BackendResponse Refusal(const ApiError& error) {
  return BackendResponse{HttpStatus(error.code), ErrorBody(error), error.retryAfterSeconds};
}

}  // namespace

// Counts keys as well as values. With the default limits the values alone come to 32 * 32768 =
// 1048576 bytes.
size_t BackendService::MaxDataAnswerBytes() const {
  return options_.limits.maxKeysPerPlayer * (kMaxKeyBytes + options_.limits.maxValueBytes);
}

// An unknown operation gets 0, so no body is allowed for it.
size_t BackendService::MaxBodyBytes(const std::string& operation) const {
  const auto route = routes_.find(operation);
  return route == routes_.end() ? 0 : route->second.maxBodyBytes;
}

// Leaves the rate limiter alone, so a request that passes here and goes on to Handle is charged
// once.
std::optional<BackendResponse> BackendService::Admit(const std::string& operation, const std::string& ticket,
                                                     std::optional<uint64_t> declaredBodyBytes) const {
  const auto route = routes_.find(operation);
  if (route == routes_.end()) return Refusal({ErrorCode::kNotFound, "no such operation: " + operation});
  if (route->second.needsTicket && (ticket.empty() || !tickets_.verify(ticket)))
    return Refusal({ErrorCode::kNotAuthenticated, "missing, invalid or expired ticket: log in again"});
  // A request that declares no length passes; the limit from MaxBodyBytes and the size check in
  // Handle still apply to it.
  if (declaredBodyBytes && *declaredBodyBytes > route->second.maxBodyBytes)
    return Refusal({ErrorCode::kRequestTooLarge, "the request body of " + operation + " may be at most " +
                                                     std::to_string(route->second.maxBodyBytes) + " bytes"});
  return std::nullopt;
}

bool BackendService::Knows(const std::string& operation) const {
  return routes_.count(operation) != 0;
}

BackendResponse BackendService::Handle(const BackendRequest& request) {
  const auto& refuse = Refusal;
  const auto route = routes_.find(request.operation);
  if (route == routes_.end())
    return refuse({ErrorCode::kNotFound, "no such operation: " + request.operation});
  // Measures the body actually received, since a declared length may have been absent.
  if (request.body.size() > route->second.maxBodyBytes)
    return refuse({ErrorCode::kRequestTooLarge, "the request body of " + request.operation +
                                                    " may be at most " +
                                                    std::to_string(route->second.maxBodyBytes) + " bytes"});

  Caller caller;
  if (route->second.needsTicket) {
    // Verified here even after Admit, because Admit yields no player id and the ticket may have
    // expired while the body was being read.
    auto player = request.ticket.empty() ? std::nullopt : tickets_.verify(request.ticket);
    if (!player)
      return refuse({ErrorCode::kNotAuthenticated, "missing, invalid or expired ticket: log in again"});
    caller.playerId = *player;
    // Charged only once the ticket is verified, so the budget belongs to a known player id. A
    // non-zero result is the wait in seconds, which becomes the answer's retryAfterSeconds. Login
    // has no player id yet and is not charged here.
    if (int wait = limiter_.Take(caller.playerId, clock_.steadyMs()))
      return refuse({ErrorCode::kTooManyRequests, "too many requests: retry after the given seconds", wait});
  }

  // With exceptions turned off, malformed text parses to a discarded value, which is not an
  // object. It therefore gets the same refusal as a valid array or number.
  nlohmann::json body =
      request.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return refuse({ErrorCode::kInvalidParams, "the request body must be a JSON object"});

  // Declared outside the try block because caller.key points to it while the handler runs, and
  // both the success and the refusal path read its replayed flag afterwards.
  storage::RequestKey key;
  if (!request.idempotencyKey.empty() && route->second.keyed) {
    if (!IsIdempotencyKey(request.idempotencyKey))
      return refuse(
          {ErrorCode::kInvalidParams, "Idempotency-Key must be 1 to 64 letters, digits, '-' or '_'"});
    // The digest is taken from the parsed body, so {"a":1,"b":2} and { "b":2, "a":1 } count as the
    // same request under one key.
    key = {request.idempotencyKey, RequestDigest(request.operation, body), clock_.unixMs()};
    caller.key = &key;
  }

  try {
    nlohmann::json result = (this->*route->second.run)(caller, body);
    return {200, result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0, key.replayed};
  } catch (const ApiFailure& failure) {
    // A refusal can be a replay as well, so the flag is carried over just as for a success.
    BackendResponse refused = refuse(failure.error);
    refused.replayed = key.replayed;
    return refused;
  } catch (const storage::KeyReused&) {
    return refuse({ErrorCode::kInvalidParams, "this Idempotency-Key was used for a different request"});
  } catch (const storage::ResultTooLarge&) {
    return refuse({ErrorCode::kResultTooLarge, "the records asked for are larger than one answer carries (" +
                                                   std::to_string(MaxDataAnswerBytes()) +
                                                   " bytes): ask for fewer keys"});
  } catch (const storage::StoreUnavailable& e) {
    // The exception's text goes to the log only; the client gets a general message.
    spdlog::error("backend {}: store unavailable: {}", request.operation, e.what());
    return refuse({ErrorCode::kServiceUnavailable, "the game backend is unavailable: try again later"});
  } catch (const std::exception& e) {
    // Handlers are tried in order, so this general one has to stay last: placed earlier, it would
    // catch the specific types derived from std::exception and answer them all as internal errors.
    spdlog::error("backend {}: {}", request.operation, e.what());
    return refuse({ErrorCode::kInternalError, "internal error: try again later"});
  }
}

void BackendService::RequireAccount(const std::string& playerId) {
  if (!store_->GetAccount(playerId)) Fail(ErrorCode::kAccountNotFound, "no account " + playerId);
}

}  // namespace ruvo::backend
