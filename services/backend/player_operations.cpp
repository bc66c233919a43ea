// Login, profile and player data operations of the backend.
#include "services/backend/backend_service.h"
#include "services/backend/input_rules.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

namespace {

// An account without records yields an empty object, since a default-constructed json would
// serialise as null.
json DataJson(const std::map<std::string, storage::DataRecord>& records) {
  json out = json::object();
  for (const auto& [key, record] : records) {
    out[key] = {{"value", record.value},
                {"permission", record.isPublic ? "Public" : "Private"},
                {"lastUpdated", FormatIsoUtc(record.updatedMs)}};
  }
  return out;
}

// Profile writes always address the caller; naming anyone else is refused rather than ignored, so a
// client bug cannot look like success.
void RefuseOtherPlayer(const json& body, const std::string& caller) {
  // A missing or null playerId counts as the caller, and so does the caller's own id spelled out.
  auto named = OptionalString(body, "playerId");
  if (named && *named != caller) Fail(ErrorCode::kNotAuthorized, "a player can change only its own records");
}

// Answers whether the records become public. Private is the default, so a client that leaves the
// field out exposes nothing; any other spelling, "public" in lower case included, ends the request
// through Fail, which never returns.
bool ParsePermission(const json& body) {
  auto permission = OptionalString(body, "permission").value_or("Private");
  if (permission == "Private") return false;
  if (permission == "Public") return true;
  Fail(ErrorCode::kInvalidParams, "permission must be \"Private\" or \"Public\"");
}

}  // namespace

// The caller of this method decides `own`: Login passes true for the account just opened by its
// customId, GetAccountInfo compares the asked id with the caller's.
json BackendService::AccountJson(const storage::Account& account, bool own) const {
  json info{{"playerId", account.playerId},
            {"displayName", account.displayName},
            {"avatarUrl", account.avatarUrl},
            {"created", FormatIsoUtc(account.createdMs)}};
  if (own) {
    // The custom id is the guest's only credential: it is shown to its owner and nobody else.
    info["customId"] = account.customId;
    info["lastLogin"] = FormatIsoUtc(account.lastLoginMs);
  }
  return info;
}

// The current time goes along with the read, and a player without statistics gets an empty array,
// not null.
json BackendService::StatisticsJson(const std::string& playerId) {
  json out = json::array();
  for (const auto& s : store_->GetStatistics(playerId, clock_.unixMs())) {
    out.push_back({{"statisticName", s.name}, {"value", s.value}, {"version", s.version}});
  }
  return out;
}

json BackendService::Login(const Caller&, const json& body) {
  const std::string customId = RequiredString(body, "customId");
  // The form is checked before the limiter is asked, so a malformed id costs no token and a bucket
  // key is never longer than "login:" plus 128 bytes.
  if (auto problem = CheckCustomId(customId); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
  const bool create = OptionalBool(body, "createAccount").value_or(true);
  // The budget hangs on the customId because no player id is known yet. It is taken before the
  // store is touched, so refused logins cause no store work.
  if (int wait = limiter_.Take("login:" + customId, clock_.steadyMs()))
    throw ApiFailure{{ErrorCode::kTooManyRequests, "too many logins: retry after the given seconds", wait}};

  // One reading of the wall clock serves both the login and the ticket's expiry, so the two agree;
  // the steady clock is kept for intervals.
  const int64_t now = clock_.unixMs();
  // With `create` false an unknown customId gives an empty outcome; otherwise `created` tells the
  // client whether this login made the account.
  auto outcome = store_->LoginWithCustomId(customId, create, options_.startingBalances, now);
  if (!outcome)
    Fail(ErrorCode::kAccountNotFound, "no account has this customId; log in with createAccount true");
  // A reference into `outcome`, which therefore has to outlive every use of `account` below.
  const storage::Account& account = outcome->account;
  const int64_t expires = now + options_.ticketLifetimeMs;

  json balances = json::object();
  for (const auto& [code, balance] : store_->GetBalances(account.playerId))
    balances[code] = balance;
  json titleData = json::object();
  for (const auto& [key, value] : title_.TitleData(clock_.steadyMs()))
    titleData[key] = value;

  // The answer bundles what the client would otherwise fetch in separate calls. The player data
  // comes from the same store call GetPlayerData makes when a player reads its own records and
  // names no keys.
  return {
      {"playerId", account.playerId},
      {"sessionTicket", tickets_.issue(account.playerId, expires)},
      {"ticketExpires", FormatIsoUtc(expires)},
      {"newlyCreated", outcome->created},
      {"payload",
       {{"currency", balances},
        {"playerData", DataJson(store_->GetPlayerData(account.playerId, false, {}, MaxDataAnswerBytes()))},
        {"profile",
         {{"playerId", account.playerId},
          {"displayName", account.displayName},
          {"avatarUrl", account.avatarUrl}}},
        {"statistics", StatisticsJson(account.playerId)},
        {"titleData", titleData},
        {"accountInfo", AccountJson(account, true)}}}};
}

json BackendService::UpdateDisplayName(const Caller& caller, const json& body) {
  RefuseOtherPlayer(body, caller.playerId);
  const std::string name = RequiredString(body, "displayName");
  if (auto problem = CheckDisplayName(name); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
  if (!store_->SetDisplayName(caller.playerId, name, caller.key))
    Fail(ErrorCode::kAccountNotFound, "the account is gone");
  return {{"displayName", name}};
}

json BackendService::UpdateAvatarUrl(const Caller& caller, const json& body) {
  RefuseOtherPlayer(body, caller.playerId);
  const std::string url = RequiredString(body, "avatarUrl");
  if (auto problem = CheckAvatarUrl(url); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
  if (!store_->SetAvatarUrl(caller.playerId, url, caller.key))
    Fail(ErrorCode::kAccountNotFound, "the account is gone");
  return {{"avatarUrl", url}};
}

// Works in three stages: every entry is checked and collected, growth of the counters is charged
// to the budget, then the store gets all writes in one call. A bad entry thus refuses the whole
// request before anything is charged or stored, and each failure after charging has to give the
// charge back.
json BackendService::UpdatePlayerData(const Caller& caller, const json& body) {
  RefuseOtherPlayer(body, caller.playerId);
  const bool isPublic = ParsePermission(body);
  auto data = body.find("data");
  if (data == body.end() || !data->is_object() || data->empty())
    Fail(ErrorCode::kInvalidParams, "data must be an object of one or more key: value pairs");
  if (data->size() > kMaxKeysPerWrite) Fail(ErrorCode::kInvalidParams, "at most 10 keys in one write");
  const PlayerLimits& limits = options_.limits;
  std::vector<storage::DataWrite> writes;
  for (const auto& [key, value] : data->items()) {
    if (auto problem = CheckDataKey(key); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
    // The daily reward's records are the backend's own: written only by a claim it decided, so a client
    // cannot move its last claim back and claim again.
    if (IsServerOwnedKey(key))
      Fail(ErrorCode::kInvalidParams, key + " is kept by the backend: claim through dailyreward/claim");
    // The value starts as nullopt, which stands for deletion; only a string value fills it in
    // below.
    storage::DataWrite write{key, std::nullopt, isPublic};
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // The limit counts bytes of UTF-8, not characters, and applies to the decoded text rather
      // than its escaped form in the body.
      if (text.size() > limits.maxValueBytes)
        Fail(ErrorCode::kInvalidParams,
             "the value of " + key + " is larger than " + std::to_string(limits.maxValueBytes) + " bytes");
      // "12a", "-5" and the empty string all fail here. ChargeCounters relies on this check when
      // it parses the same text again without testing the result.
      if (IsCounterKey(key) && !ParseCounterValue(text, limits.maxCounter))
        Fail(ErrorCode::kValueOutOfRange,
             key + " must be a whole number from 0 to " + std::to_string(limits.maxCounter));
      write.value = text;
      // Marks the write for ChargeCounters, which looks at this flag alone. playerXP is checked as
      // a number but stays unmarked, so it may fall or be deleted and costs no budget.
      write.keepHigher = IsGrowingCounterKey(key);
    } else if (!value.is_null()) {
      Fail(ErrorCode::kInvalidParams, "the value of " + key + " must be a string, or null to delete it");
    } else if (IsGrowingCounterKey(key)) {
      Fail(ErrorCode::kInvalidParams, key + " only grows: it cannot be deleted");
    }
    writes.push_back(std::move(write));
  }
  std::vector<std::pair<std::string, double>> charged;
  // Stands outside the try on purpose: when it throws, it has already refunded its own charges,
  // and the handlers below would do so a second time.
  ChargeCounters(caller, writes, &charged);
  try {
    if (!store_->UpdatePlayerData(caller.playerId, writes, clock_.unixMs(), limits.maxKeysPerPlayer,
                                  caller.key))
      Fail(ErrorCode::kAccountNotFound, "the account is gone");
  } catch (const storage::DataQuotaExceeded&) {
    for (const auto& [bucket, cost] : charged)
      counterBudget_.Refund(bucket, cost);
    Fail(ErrorCode::kDataQuotaExceeded,
         "a player keeps at most " + std::to_string(limits.maxKeysPerPlayer) + " records: delete one first");
  } catch (...) {
    // The "account is gone" failure raised inside the try also lands here, so its charge is
    // returned before it travels on.
    for (const auto& [bucket, cost] : charged)
      counterBudget_.Refund(bucket, cost);
    throw;
  }
  // A repeat of a write already applied (its idempotency key) grows nothing.
  if (caller.key && caller.key->replayed) {
    for (const auto& [bucket, cost] : charged)
      counterBudget_.Refund(bucket, cost);
  }
  return {{"updated", writes.size()}};
}

// Charges each growing counter by its increase and records bucket and amount in `charged`, so the
// caller can undo them. The charge is all or nothing: if gamesPlayed is accepted and gamesWon then
// refused, the first is refunded and the list cleared before the throw.
void BackendService::ChargeCounters(const Caller& caller, const std::vector<storage::DataWrite>& writes,
                                    std::vector<std::pair<std::string, double>>* charged) {
  std::vector<std::string> keys;
  for (const auto& w : writes) {
    if (w.keepHigher) keys.push_back(w.key);
  }
  // Writes without a growing counter skip the extra store read.
  if (keys.empty()) return;
  // Growth is measured from what is committed: a write still in flight makes the next one look larger,
  // never smaller, so a budget can be over-charged but never outrun.
  const auto stored = store_->GetPlayerData(caller.playerId, false, keys);
  const double burst = options_.limits.counterGrowth.burst;
  for (const auto& w : writes) {
    if (!w.keepHigher) continue;
    int64_t before = 0;
    // A counter with no record yet, or one whose stored text is no plain number, is measured from
    // 0.
    if (auto it = stored.find(w.key); it != stored.end())
      before = ParseCounterValue(it->second.value, INT64_MAX).value_or(0);
    // Both dereferences hold because UpdatePlayerData refuses null and non-numeric values for
    // these keys. With 120 stored, a write of 150 is a growth of 30 and takes 30 tokens.
    const int64_t growth = *ParseCounterValue(*w.value, INT64_MAX) - before;
    if (growth <= 0) continue;
    // A bucket never holds more than `burst` tokens, so waiting could not help such a step. It
    // gets its own error instead of a retry time: with a burst of 50, going from 120 to 200 asks
    // for 80 and is refused outright.
    if (static_cast<double>(growth) > burst) {
      for (const auto& [b, cost] : *charged)
        counterBudget_.Refund(b, cost);
      charged->clear();
      Fail(ErrorCode::kStatisticStepTooLarge, w.key + " may grow by at most " +
                                                  std::to_string(static_cast<int64_t>(burst)) +
                                                  " in one write, not " + std::to_string(growth));
    }
    // Each counter of each player has its own bucket, so games won do not use up the budget for
    // games played.
    const std::string bucket = w.key + ":" + caller.playerId;
    if (int wait = counterBudget_.Take(bucket, clock_.steadyMs(), static_cast<double>(growth))) {
      for (const auto& [b, cost] : *charged)
        counterBudget_.Refund(b, cost);
      charged->clear();
      throw ApiFailure{{ErrorCode::kStatisticRateExceeded,
                        w.key + " grows faster than games can be played: retry after the given seconds",
                        wait}};
    }
    charged->emplace_back(bucket, static_cast<double>(growth));
  }
}

json BackendService::GetPlayerData(const Caller& caller, const json& body) {
  const std::string target = OptionalString(body, "playerId").value_or(caller.playerId);
  std::vector<std::string> keys;
  // Absent or null keys leave the list empty, the same form Login uses to read the player's data.
  if (auto it = body.find("keys"); it != body.end() && !it->is_null()) {
    if (!it->is_array() || it->size() > kMaxKeysPerRead)
      Fail(ErrorCode::kInvalidParams, "keys must be a list of up to 100 keys");
    for (const auto& key : *it) {
      if (!key.is_string()) Fail(ErrorCode::kInvalidParams, "keys must be strings");
      keys.push_back(key.get<std::string>());
    }
  }
  // Decides what the store may return: the owner reads private and public records, anyone else
  // only public ones.
  const bool own = target == caller.playerId;
  if (!own) RequireAccount(target);
  // Another player's private records are not merely hidden from the list: they are never read.
  return {{"playerId", target},
          {"data", DataJson(store_->GetPlayerData(target, !own, keys, MaxDataAnswerBytes()))}};
}

json BackendService::GetAccountInfo(const Caller& caller, const json& body) {
  const std::string target = OptionalString(body, "playerId").value_or(caller.playerId);
  auto account = store_->GetAccount(target);
  if (!account) Fail(ErrorCode::kAccountNotFound, "no account " + target);
  // Asking for one's own id explicitly gives the same full answer as leaving playerId out.
  return {{"accountInfo", AccountJson(*account, target == caller.playerId)}};
}

json BackendService::GetStatistics(const Caller& caller, const json&) {
  return {{"statistics", StatisticsJson(caller.playerId)}};
}

json BackendService::GetTitleData(const Caller&, const json& body) {
  json out = json::object();
  auto data = title_.TitleData(clock_.steadyMs());
  auto keys = body.find("keys");
  if (keys != body.end() && keys->is_array() && keys->size() > kMaxKeysPerRead)
    Fail(ErrorCode::kInvalidParams, "keys must be a list of up to 100 keys");
  for (const auto& [key, value] : data) {
    // The filter walks the title data, not the request, so an unknown key is simply absent from
    // the answer and a repeated one appears once.
    if (keys != body.end() && keys->is_array() && std::find(keys->begin(), keys->end(), key) == keys->end())
      continue;
    out[key] = value;
  }
  return {{"data", out}};
}

}  // namespace ruvo::backend
