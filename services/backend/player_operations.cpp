// Login, profile and player data operations of the backend.
#include "services/backend/backend_service.h"
#include "services/backend/input_rules.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

namespace {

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
  auto named = OptionalString(body, "playerId");
  if (named && *named != caller) Fail(ErrorCode::kNotAuthorized, "a player can change only its own records");
}

bool ParsePermission(const json& body) {
  auto permission = OptionalString(body, "permission").value_or("Private");
  if (permission == "Private") return false;
  if (permission == "Public") return true;
  Fail(ErrorCode::kInvalidParams, "permission must be \"Private\" or \"Public\"");
}

}  // namespace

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

json BackendService::StatisticsJson(const std::string& playerId) {
  json out = json::array();
  for (const auto& s : store_->GetStatistics(playerId, clock_.unixMs())) {
    out.push_back({{"statisticName", s.name}, {"value", s.value}, {"version", s.version}});
  }
  return out;
}

json BackendService::Login(const Caller&, const json& body) {
  const std::string customId = RequiredString(body, "customId");
  if (auto problem = CheckCustomId(customId); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
  const bool create = OptionalBool(body, "createAccount").value_or(true);
  if (int wait = limiter_.Take("login:" + customId, clock_.steadyMs()))
    throw ApiFailure{{ErrorCode::kTooManyRequests, "too many logins: retry after the given seconds", wait}};

  const int64_t now = clock_.unixMs();
  auto outcome = store_->LoginWithCustomId(customId, create, options_.startingBalances, now);
  if (!outcome)
    Fail(ErrorCode::kAccountNotFound, "no account has this customId; log in with createAccount true");
  const storage::Account& account = outcome->account;
  const int64_t expires = now + options_.ticketLifetimeMs;

  json balances = json::object();
  for (const auto& [code, balance] : store_->GetBalances(account.playerId))
    balances[code] = balance;
  json titleData = json::object();
  for (const auto& [key, value] : title_.TitleData(clock_.steadyMs()))
    titleData[key] = value;

  return {{"playerId", account.playerId},
          {"sessionTicket", tickets_.issue(account.playerId, expires)},
          {"ticketExpires", FormatIsoUtc(expires)},
          {"newlyCreated", outcome->created},
          {"payload",
           {{"currency", balances},
            {"playerData", DataJson(store_->GetPlayerData(account.playerId, false, {}))},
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
  if (!store_->SetDisplayName(caller.playerId, name))
    Fail(ErrorCode::kAccountNotFound, "the account is gone");
  return {{"displayName", name}};
}

json BackendService::UpdateAvatarUrl(const Caller& caller, const json& body) {
  RefuseOtherPlayer(body, caller.playerId);
  const std::string url = RequiredString(body, "avatarUrl");
  if (auto problem = CheckAvatarUrl(url); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
  if (!store_->SetAvatarUrl(caller.playerId, url)) Fail(ErrorCode::kAccountNotFound, "the account is gone");
  return {{"avatarUrl", url}};
}

json BackendService::UpdatePlayerData(const Caller& caller, const json& body) {
  RefuseOtherPlayer(body, caller.playerId);
  const bool isPublic = ParsePermission(body);
  auto data = body.find("data");
  if (data == body.end() || !data->is_object() || data->empty())
    Fail(ErrorCode::kInvalidParams, "data must be an object of one or more key: value pairs");
  if (data->size() > kMaxKeysPerWrite) Fail(ErrorCode::kInvalidParams, "at most 10 keys in one write");
  std::vector<storage::DataWrite> writes;
  for (const auto& [key, value] : data->items()) {
    if (auto problem = CheckDataKey(key); !problem.empty()) Fail(ErrorCode::kInvalidParams, problem);
    storage::DataWrite write{key, std::nullopt, isPublic};
    if (value.is_string()) {
      if (value.get_ref<const std::string&>().size() > kMaxValueBytes)
        Fail(ErrorCode::kInvalidParams, "the value of " + key + " is larger than 300000 bytes");
      write.value = value.get<std::string>();
    } else if (!value.is_null()) {
      Fail(ErrorCode::kInvalidParams, "the value of " + key + " must be a string, or null to delete it");
    }
    writes.push_back(std::move(write));
  }
  if (!store_->UpdatePlayerData(caller.playerId, writes, clock_.unixMs()))
    Fail(ErrorCode::kAccountNotFound, "the account is gone");
  return {{"updated", writes.size()}};
}

json BackendService::GetPlayerData(const Caller& caller, const json& body) {
  const std::string target = OptionalString(body, "playerId").value_or(caller.playerId);
  std::vector<std::string> keys;
  if (auto it = body.find("keys"); it != body.end() && !it->is_null()) {
    if (!it->is_array() || it->size() > 100)
      Fail(ErrorCode::kInvalidParams, "keys must be a list of up to 100 keys");
    for (const auto& key : *it) {
      if (!key.is_string()) Fail(ErrorCode::kInvalidParams, "keys must be strings");
      keys.push_back(key.get<std::string>());
    }
  }
  const bool own = target == caller.playerId;
  if (!own) RequireAccount(target);
  // Another player's private records are not merely hidden from the list: they are never read.
  return {{"playerId", target}, {"data", DataJson(store_->GetPlayerData(target, !own, keys))}};
}

json BackendService::GetAccountInfo(const Caller& caller, const json& body) {
  const std::string target = OptionalString(body, "playerId").value_or(caller.playerId);
  auto account = store_->GetAccount(target);
  if (!account) Fail(ErrorCode::kAccountNotFound, "no account " + target);
  return {{"accountInfo", AccountJson(*account, target == caller.playerId)}};
}

json BackendService::GetStatistics(const Caller& caller, const json&) {
  return {{"statistics", StatisticsJson(caller.playerId)}};
}

json BackendService::GetTitleData(const Caller&, const json& body) {
  json out = json::object();
  auto data = title_.TitleData(clock_.steadyMs());
  auto keys = body.find("keys");
  for (const auto& [key, value] : data) {
    if (keys != body.end() && keys->is_array() && std::find(keys->begin(), keys->end(), key) == keys->end())
      continue;
    out[key] = value;
  }
  return {{"data", out}};
}

}  // namespace ruvo::backend
