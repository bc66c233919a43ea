/*
 * Turns backend operations into HTTP requests and their answers into results delivered on the main
 * thread. The named methods and Call build a JSON body and pick a kind; Send adds ticket and key,
 * and Submit hands the request to the worker. Its completion runs on the worker's thread, where
 * Interpret sorts the answer and a failed write may be submitted again; a final result is posted
 * to the dispatch queue. Fetch skips Send and Interpret and passes on the raw status and body.
 * Apart from login and Fetch, requests need the ticket of an earlier login, which mutex_ guards
 * along with the player id and key generator.
 */
#include "platform/backendsvc/backend_client.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace ruvo::backendsvc {
using nlohmann::json;

// The backend's code is looked at first, then the HTTP status. A 500 without a known code is
// retryable through its status; kDailyRewardNotDue with a 409 is not, and neither is the local
// kNotLoggedIn, whose status is 0.
bool BackendError::Retryable() const {
  switch (static_cast<BackendErrorCode>(code)) {
    case BackendErrorCode::kNoConnection:
    case BackendErrorCode::kServiceUnavailable:
    case BackendErrorCode::kTooManyRequests:
      return true;
    default:
      return httpStatus >= 500 || httpStatus == 429;  // 429: every budget refills
  }
}

namespace {

// Status 0 means that no HTTP answer came. Success takes both a 200 and a JSON object as the body;
// any other combination becomes an error.
BackendResult Interpret(const HttpResult& http) {
  BackendResult r;
  if (http.status == 0) {
    r.error = {0, static_cast<int>(BackendErrorCode::kNoConnection), "NoConnection", http.transportError, 0};
    return r;
  }
  // With exceptions off, a body that is not JSON yields a discarded value, for which is_object()
  // is false.
  json body = json::parse(http.body, nullptr, false);
  if (http.status == 200 && body.is_object()) {
    r.ok = true;
    r.data = std::move(body);
    return r;
  }
  r.error.httpStatus = http.status;
  r.error.retryAfterSeconds = http.retryAfterSeconds;
  if (body.is_object()) {
    r.error.code = body.value("code", 0);
    r.error.error = body.value("error", "");
    r.error.errorMessage = body.value("errorMessage", "");
  }
  // Reached when the body named no code, such as an HTML error page. A 503 becomes
  // kServiceUnavailable and a 502 keeps 502 as its code; a 200 whose body is no object ends up
  // here too, with code 200, and is not retried.
  if (r.error.code == 0) {
    r.error.code = http.status == 503 ? static_cast<int>(BackendErrorCode::kServiceUnavailable) : http.status;
    r.error.error = "HttpError";
    r.error.errorMessage = "HTTP status " + std::to_string(http.status);
  }
  return r;
}

}  // namespace

// A missing or malformed list gives an empty result, and rows that are not objects are skipped, so
// the output can be shorter than the array. Absent fields take the defaults given here.
std::vector<LeaderboardEntry> ParseLeaderboard(const json& data) {
  std::vector<LeaderboardEntry> out;
  auto rows = data.find("leaderboard");
  if (rows == data.end() || !rows->is_array()) return out;
  for (const auto& row : *rows) {
    if (!row.is_object()) continue;
    out.push_back({row.value("position", 0), row.value("playerId", ""), row.value("displayName", ""),
                   row.value("statValue", int64_t{0}), row.value("avatarUrl", "")});
  }
  return out;
}

std::vector<FriendEntry> ParseFriends(const json& data) {
  std::vector<FriendEntry> out;
  auto rows = data.find("friends");
  if (rows == data.end() || !rows->is_array()) return out;
  for (const auto& row : *rows) {
    if (!row.is_object()) continue;
    out.push_back({row.value("playerId", ""), row.value("displayName", ""), row.value("avatarUrl", "")});
  }
  return out;
}

BackendClient::BackendClient(std::string baseUrl, engine::DispatchQueue& mainThread,
                             BackendClientOptions options)
    : baseUrl_(std::move(baseUrl)),
      options_(options),
      mainThread_(mainThread),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      keys_(std::random_device{}()) {
  // Paths are appended with their own leading slash, so one left here would double it.
  while (!baseUrl_.empty() && baseUrl_.back() == '/')
    baseUrl_.pop_back();
}

// The flag falls first; then worker_, declared last and so destroyed first, joins its thread while
// the members its completions use still exist. Closures already in the queue share ownership of
// the flag, so they can test it after the client is gone. A failed write that sees it false is not
// sent again.
BackendClient::~BackendClient() {
  *alive_ = false;
}

bool BackendClient::LoggedIn() const {
  std::lock_guard lock(mutex_);
  return !ticket_.empty();
}

std::string BackendClient::PlayerId() const {
  std::lock_guard lock(mutex_);
  return playerId_;
}

// Affects later calls only: a request already built carries its own copy of the ticket in its
// headers.
void BackendClient::Logout() {
  std::lock_guard lock(mutex_);
  ticket_.clear();
  playerId_.clear();
}

// Two 64-bit draws print as 32 hex digits, and the 33rd byte holds the terminator. It takes mutex_
// itself, so a caller must not hold that lock; Send calls it after its own locked block has ended.
std::string BackendClient::NewIdempotencyKey() {
  std::lock_guard lock(mutex_);
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(keys_()),
                static_cast<unsigned long long>(keys_()));
  return text;
}

void BackendClient::Send(const std::string& operation, const json& body, BackendCallback done, Kind kind) {
  HttpCall call;
  call.url = baseUrl_ + "/api/" + operation;
  // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
  // would throw on such a name or value.
  call.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  call.timeoutMs = options_.timeoutMs;
  call.caFile = options_.caFile;
  if (kind != Kind::kLogin) {
    std::lock_guard lock(mutex_);
    if (ticket_.empty()) {
      BackendResult refused;
      refused.error = {0, static_cast<int>(BackendErrorCode::kNotLoggedIn), "NotLoggedIn", "log in first", 0};
      // Even this local refusal goes through the queue, so a callback does not run inside the call
      // that was given it.
      mainThread_.Post([alive = alive_, done = std::move(done), refused] {
        if (*alive && done) done(refused);
      });
      return;
    }
    call.headers.push_back("Authorization: Bearer " + ticket_);
  }
  // The key is made once, before the first attempt. Submit resends the same headers, which is what
  // lets the server recognise a repeat.
  if (kind == Kind::kWrite) call.headers.push_back("Idempotency-Key: " + NewIdempotencyKey());
  Submit(std::move(call), 1, std::chrono::milliseconds(0), std::move(done), kind);
}

void BackendClient::Submit(HttpCall request, int attempt, std::chrono::milliseconds delay,
                           BackendCallback done, Kind kind) {
  // Copied before the lambda below moves request away: the copy goes to the worker, the original
  // waits in the completion for a possible retry.
  HttpCall call = request;
  call.done = [this, alive = alive_, request = std::move(request), attempt, done = std::move(done),
               kind](HttpResult http) mutable {
    BackendResult result = Interpret(http);
    if (kind == Kind::kWrite && !result.ok && result.error.Retryable() && attempt < options_.writeAttempts &&
        *alive) {
      // With the defaults the waits are 500, 1000 and 2000 ms before attempts 2, 3 and 4. Capping
      // the exponent at 16 keeps the shift within int when writeAttempts is large.
      auto next = options_.firstRetryDelay * (1 << std::min(attempt - 1, 16));
      // A Retry-After of 3 s replaces a 500 ms wait; without that header the value is 0 and the
      // backoff stands.
      next = std::max<std::chrono::milliseconds>(next, std::chrono::seconds(result.error.retryAfterSeconds));
      Submit(std::move(request), attempt + 1, next, std::move(done), kind);
      return;
    }
    // Stored before the result is posted, so the login callback can already send requests that
    // need the ticket.
    if (kind == Kind::kLogin && result.ok) {
      std::lock_guard lock(mutex_);
      ticket_ = result.data.value("sessionTicket", "");
      playerId_ = result.data.value("playerId", "");
    }
    mainThread_.Post([alive, done = std::move(done), result = std::move(result)] {
      if (*alive && done) done(result);
    });
  };
  worker_.Submit(std::move(call), delay);
}

void BackendClient::Fetch(const std::string& path, size_t maxBytes,
                          std::function<void(int status, std::string body)> done) {
  HttpCall call;
  call.url = baseUrl_ + path;
  call.get = true;
  call.caFile = options_.caFile;
  call.maxBodyBytes = maxBytes;
  call.timeoutMs = options_.timeoutMs;
  call.caFile = options_.caFile;
  // No Interpret here, so a 404 reaches the callback as its status. When a body grows past
  // maxBytes the status is 0, and the text may still hold the part received before the abort;
  // callers must check the status first.
  call.done = [this, alive = alive_, done = std::move(done)](HttpResult http) mutable {
    mainThread_.Post([alive, done = std::move(done), http = std::move(http)]() mutable {
      if (*alive && done) done(http.status, std::move(http.body));
    });
  };
  worker_.Submit(std::move(call));
}

void BackendClient::LoginWithCustomId(const std::string& customId, bool createAccount, BackendCallback done) {
  Send("login", {{"customId", customId}, {"createAccount", createAccount}}, std::move(done), Kind::kLogin);
}

void BackendClient::UpdateDisplayName(const std::string& name, BackendCallback done) {
  Send("display-name/update", {{"displayName", name}}, std::move(done), Kind::kWrite);
}

void BackendClient::UpdateAvatarUrl(const std::string& url, BackendCallback done) {
  Send("avatar-url/update", {{"avatarUrl", url}}, std::move(done), Kind::kWrite);
}

void BackendClient::UpdatePlayerData(const std::map<std::string, std::optional<std::string>>& data,
                                     bool isPublic, BackendCallback done) {
  // Starting from an object makes an empty map serialise as {} rather than null. A nullopt value
  // is sent as an explicit JSON null, which differs from leaving the key out.
  json entries = json::object();
  for (const auto& [key, value] : data)
    entries[key] = value ? json(*value) : json(nullptr);
  Send("player-data/update", {{"data", entries}, {"permission", isPublic ? "Public" : "Private"}},
       std::move(done), Kind::kWrite);
}

void BackendClient::GetPlayerData(const std::string& playerId, const std::vector<std::string>& keys,
                                  BackendCallback done) {
  // Empty arguments are left out of the body altogether instead of being sent as empty values.
  json body = json::object();
  if (!playerId.empty()) body["playerId"] = playerId;
  if (!keys.empty()) body["keys"] = keys;
  Send("player-data/get", body, std::move(done), Kind::kRead);
}

void BackendClient::GetAccountInfo(const std::string& playerId, BackendCallback done) {
  json body = json::object();
  if (!playerId.empty()) body["playerId"] = playerId;
  Send("account-info/get", body, std::move(done), Kind::kRead);
}

void BackendClient::GetTitleNews(int count, BackendCallback done) {
  Send("news/get", {{"count", count}}, std::move(done), Kind::kRead);
}

void BackendClient::GetLeaderboard(const std::string& statisticName, int maxResults, BackendCallback done,
                                   int start) {
  Send("leaderboard/get",
       {{"statisticName", statisticName}, {"maxResultsCount", maxResults}, {"startPosition", start}},
       std::move(done), Kind::kRead);
}

void BackendClient::GetFriends(BackendCallback done) {
  Send("friends/get", json::object(), std::move(done), Kind::kRead);
}

void BackendClient::AddFriend(const std::string& friendPlayerId, BackendCallback done) {
  Send("friends/add", {{"friendPlayerId", friendPlayerId}}, std::move(done), Kind::kWrite);
}

void BackendClient::AddCurrency(const std::string& code, int64_t amount, BackendCallback done) {
  Send("currency/add", {{"currency", code}, {"amount", amount}}, std::move(done), Kind::kWrite);
}

void BackendClient::SubtractCurrency(const std::string& code, int64_t amount, BackendCallback done) {
  Send("currency/subtract", {{"currency", code}, {"amount", amount}}, std::move(done), Kind::kWrite);
}

void BackendClient::StartAdView(const std::string& placement, BackendCallback done) {
  Send("ads/start", {{"placement", placement}}, std::move(done), Kind::kRead);
}

void BackendClient::CompleteAdView(const std::string& viewId, BackendCallback done) {
  Send("ads/complete", {{"viewId", viewId}}, std::move(done), Kind::kWrite);
}

void BackendClient::GetWheel(BackendCallback done) {
  Send("wheel/get", json::object(), std::move(done), Kind::kRead);
}

void BackendClient::SpinWheel(bool free, BackendCallback done) {
  Send("wheel/spin", {{"free", free}}, std::move(done), Kind::kWrite);
}

// The name decides how a request is treated. A write missing from this set would go out as a read,
// with no idempotency key and no retries, so a new write operation has to be added here as well as
// given its kind in any method of its own. "ads/start" is absent to match StartAdView, and "login"
// stores the ticket just as LoginWithCustomId does.
void BackendClient::Call(const std::string& operation, const json& body, BackendCallback done) {
  static const std::set<std::string> kWrites = {
      "display-name/update", "avatar-url/update", "player-data/update",     "friends/add",
      "currency/add",        "currency/subtract", "achievements/increment", "ads/complete",
      "wheel/spin",          "dailyreward/claim"};
  const Kind kind = operation == "login"            ? Kind::kLogin
                    : kWrites.count(operation) != 0 ? Kind::kWrite
                                                    : Kind::kRead;
  Send(operation, body, std::move(done), kind);
}

}  // namespace ruvo::backendsvc
