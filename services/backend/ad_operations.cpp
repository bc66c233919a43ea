// Rewarded videos: the backend pays for a video only when it has seen the whole view. "ads/start" records
// the view with the server's clock; "ads/complete" pays the placement's reward once, and only when the
// placement's minimum seconds have passed since the start on the server's clock. The reward and the
// duration are the server's configuration: a client names a placement, never an amount. A view of the
// wheel's placement pays a wheel spin ("wheel/spin" with its viewId) and never coins here: a view pays one
// thing.
#include <openssl/rand.h>

#include <algorithm>

#include "services/backend/backend_service.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

namespace {

// 32 hex digits from the system's random source: a view id cannot be guessed, so another player's view
// cannot even be named.
std::string NewViewId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw storage::StoreUnavailable("no random source for a view id");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

}  // namespace

json BackendService::StartAdView(const Caller& caller, const json& body) {
  const std::string placementName = RequiredString(body, "placement");
  const auto placement = options_.adPlacements.find(placementName);
  if (placement == options_.adPlacements.end())
    Fail(ErrorCode::kInvalidParams, "no rewarded placement " + placementName.substr(0, 64));
  const int64_t now = clock_.unixMs();
  storage::AdView view;
  view.viewId = NewViewId();
  view.playerId = caller.playerId;
  view.placement = placementName;
  const bool forWheel = placementName == wire::kWheelVideoPlacement;
  view.reward = forWheel ? 0 : placement->second.reward;
  view.currency = "CN";
  view.startedMs = now;
  view.readyMs = now + placement->second.minSeconds * 1000;
  if (!store_->StartAdView(view)) Fail(ErrorCode::kAccountNotFound, "the account is gone");
  return {{"viewId", view.viewId},
          {"placement", placementName},
          {"minSeconds", placement->second.minSeconds},
          {"reward", view.reward},
          {"currency", view.currency}};
}

json BackendService::CompleteAdView(const Caller& caller, const json& body) {
  const std::string viewId = RequiredString(body, "viewId");
  if (!IsAdViewId(viewId)) Fail(ErrorCode::kAdViewNotFound, "no such view");
  const int64_t now = clock_.unixMs();
  const storage::AdViewCompletion done =
      store_->CompleteAdView(caller.playerId, viewId, now, options_.limits.maxBalance, caller.key,
                             std::string(wire::kWheelVideoPlacement));
  switch (done.outcome) {
    case storage::AdViewOutcome::kPaid:
      break;
    case storage::AdViewOutcome::kUnknownView:
      Fail(ErrorCode::kAdViewNotFound, "no such view: start one with ads/start");
    case storage::AdViewOutcome::kNotYours:
      Fail(ErrorCode::kNotAuthorized, "this view belongs to another player");
    case storage::AdViewOutcome::kTooEarly: {
      const int64_t wait = std::max<int64_t>(1, (done.readyMs - now + 999) / 1000);
      throw ApiFailure{
          {ErrorCode::kAdViewNotReady,
           "the video has not run its full length on the server: " + std::to_string(wait) + " s to go",
           static_cast<int>(std::min<int64_t>(wait, 3600))}};
    }
    case storage::AdViewOutcome::kAlreadyPaid:
      Fail(ErrorCode::kAdViewAlreadyPaid, "this view has already been paid");
    case storage::AdViewOutcome::kSuperseded:
      Fail(ErrorCode::kAdViewSuperseded, "a later view was started: this one can no longer be paid");
    case storage::AdViewOutcome::kWrongPlacement:
      Fail(ErrorCode::kAdViewWrongPlacement,
           "this view is a wheel spin's: spend it with wheel/spin and its viewId, it pays no coins");
    case storage::AdViewOutcome::kNoAccount:
      Fail(ErrorCode::kAccountNotFound, "the account is gone");
  }
  return {{"viewId", viewId}, {"rewardPaid", done.rewardPaid}, {"currency", "CN"}, {"balance", done.balance}};
}

}  // namespace ruvo::backend
