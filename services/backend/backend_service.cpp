#include "services/backend/backend_service.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "services/backend/input_rules.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {

BackendClock BackendClock::System() {
  using namespace std::chrono;
  return {[] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); },
          [] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); }};
}

BackendService::BackendService(std::shared_ptr<storage::Store> store, TicketHooks tickets,
                               BackendOptions options, BackendClock clock)
    : store_(std::move(store)),
      tickets_(std::move(tickets)),
      options_(std::move(options)),
      clock_(std::move(clock)),
      limiter_(options_.rateLimit),
      title_(options_.dataDir, options_.titleCheckIntervalMs) {
  routes_ = {
      {"login", {&BackendService::Login, false}},
      {"display-name/update", {&BackendService::UpdateDisplayName, true}},
      {"avatar-url/update", {&BackendService::UpdateAvatarUrl, true}},
      {"player-data/update", {&BackendService::UpdatePlayerData, true}},
      {"player-data/get", {&BackendService::GetPlayerData, true}},
      {"account-info/get", {&BackendService::GetAccountInfo, true}},
      {"statistics/get", {&BackendService::GetStatistics, true}},
      {"title-data/get", {&BackendService::GetTitleData, true}},
      {"news/get", {&BackendService::GetTitleNews, true}},
      {"leaderboard/get", {&BackendService::GetLeaderboard, true}},
      {"friends/get", {&BackendService::GetFriends, true}},
      {"friends/add", {&BackendService::AddFriend, true}},
      {"currency/add", {&BackendService::AddCurrency, true}},
      {"currency/subtract", {&BackendService::SubtractCurrency, true}},
  };
}

bool BackendService::Knows(const std::string& operation) const {
  return routes_.count(operation) != 0;
}

BackendResponse BackendService::Handle(const BackendRequest& request) {
  auto refuse = [](const ApiError& error) {
    return BackendResponse{HttpStatus(error.code), ErrorBody(error), error.retryAfterSeconds};
  };
  const auto route = routes_.find(request.operation);
  if (route == routes_.end())
    return refuse({ErrorCode::kNotFound, "no such operation: " + request.operation});
  if (request.body.size() > kMaxBodyBytes)
    return refuse({ErrorCode::kRequestTooLarge, "the request body is larger than 4 MiB"});

  Caller caller;
  if (route->second.needsTicket) {
    auto player = request.ticket.empty() ? std::nullopt : tickets_.verify(request.ticket);
    if (!player)
      return refuse({ErrorCode::kNotAuthenticated, "missing, invalid or expired ticket: log in again"});
    caller.playerId = *player;
    if (int wait = limiter_.Take(caller.playerId, clock_.steadyMs()))
      return refuse({ErrorCode::kTooManyRequests, "too many requests: retry after the given seconds", wait});
  }

  nlohmann::json body =
      request.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return refuse({ErrorCode::kInvalidParams, "the request body must be a JSON object"});

  try {
    nlohmann::json result = (this->*route->second.run)(caller, body);
    return {200, result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0};
  } catch (const ApiFailure& failure) {
    return refuse(failure.error);
  } catch (const storage::StoreUnavailable& e) {
    spdlog::error("backend {}: store unavailable: {}", request.operation, e.what());
    return refuse({ErrorCode::kServiceUnavailable, "the game backend is unavailable: try again later"});
  } catch (const std::exception& e) {
    spdlog::error("backend {}: {}", request.operation, e.what());
    return refuse({ErrorCode::kInternalError, "internal error: try again later"});
  }
}

void BackendService::RequireAccount(const std::string& playerId) {
  if (!store_->GetAccount(playerId)) Fail(ErrorCode::kAccountNotFound, "no account " + playerId);
}

}  // namespace ruvo::backend
