// The free-reward wheel: the backend draws the sector with its own random numbers and pays it in the same
// transaction that checks the spin is allowed, so a client can neither choose its prize nor spin for free
// before its wait is over. The client is told the sector only to turn its wheel there. A video spin names
// a view of the wheel's placement that the server saw run: it stands for the free spin, and spends the view.
#include <algorithm>

#include "platform/wire/fortune_wheel.h"
#include "services/backend/backend_service.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

namespace {

json SectorsJson() {
  json list = json::array();
  for (const auto& s : wire::WheelSectors())
    list.push_back({{"value", s.value}, {"weight", s.weight}});
  return list;
}

}  // namespace

json BackendService::GetWheel(const Caller& caller, const json&) {
  const int64_t now = clock_.unixMs();
  const auto started = store_->WheelWaitStart(caller.playerId, now);
  if (!started) Fail(ErrorCode::kAccountNotFound, "the account is gone");
  const int64_t next = *started + options_.wheelFreeSpinWaitMs;
  return {{"sectors", SectorsJson()},
          {"price", wire::kWheelSpinPrice},
          {"currency", std::string(wire::kWheelCurrency)},
          {"freeSpinWaitMs", options_.wheelFreeSpinWaitMs},
          {"nextFreeSpinMs", next},
          {"freeSpinReady", now >= next},
          {"serverTimeMs", now}};
}

json BackendService::SpinWheel(const Caller& caller, const json& body) {
  // Only the kind of spin is the client's to say; a sector or prize it names is not read.
  const std::optional<bool> freeField = OptionalBool(body, "free");
  const std::optional<std::string> viewId = OptionalString(body, "viewId");
  const bool video = viewId.has_value();
  if (video && freeField == false)
    Fail(ErrorCode::kInvalidParams, "a video spin is free: send its viewId without \"free\": false");
  if (video && !IsAdViewId(*viewId))
    Fail(ErrorCode::kAdViewNotFound, "no such view: start one with ads/start");
  const bool free = video || freeField.value_or(true);
  const auto sectors = wire::WheelSectors();
  const int64_t now = clock_.unixMs();
  const int64_t draw = options_.wheelDraw(wire::WheelWeightSum(sectors));
  const int sector = wire::PickWheelSector(sectors, draw);
  if (sector < 0) Fail(ErrorCode::kInternalError, "the wheel's draw fell outside its weights");

  storage::WheelSpin spin;
  spin.free = free;
  if (video) {
    spin.viewId = *viewId;
    spin.viewPlacement = std::string(wire::kWheelVideoPlacement);
  }
  spin.price = free ? 0 : wire::kWheelSpinPrice;
  spin.waitMs = options_.wheelFreeSpinWaitMs;
  spin.sector = sector;
  spin.prize = sectors[sector].value;
  spin.currency = std::string(wire::kWheelCurrency);
  spin.maxBalance = options_.limits.maxBalance;
  // A repeat of a keyed spin answers the first spin's sector and payment, not this call's draw.
  const storage::WheelResult result = store_->SpinWheel(caller.playerId, spin, now, caller.key);
  const int64_t next = result.waitStartedMs + options_.wheelFreeSpinWaitMs;
  switch (result.outcome) {
    case storage::WheelOutcome::kSpun:
      break;
    case storage::WheelOutcome::kNotDue:
      Fail(ErrorCode::kFreeSpinNotDue,
           "the free spin is due in " + std::to_string((next - now + 999) / 1000) + " s (at " +
               std::to_string(next) + " ms): wait, or pay for a spin with \"free\": false");
    case storage::WheelOutcome::kInsufficientFunds:
      Fail(ErrorCode::kInsufficientFunds, "a paid spin costs " + std::to_string(wire::kWheelSpinPrice) + " " +
                                              std::string(wire::kWheelCurrency) + "; the balance is " +
                                              std::to_string(result.balance));
    case storage::WheelOutcome::kNoAccount:
      Fail(ErrorCode::kAccountNotFound, "the account is gone");
    case storage::WheelOutcome::kViewUnknown:
      Fail(ErrorCode::kAdViewNotFound, "no such view: start one with ads/start");
    case storage::WheelOutcome::kViewNotYours:
      Fail(ErrorCode::kNotAuthorized, "this view belongs to another player");
    case storage::WheelOutcome::kViewTooEarly: {
      const int64_t wait = std::max<int64_t>(1, (result.viewReadyMs - now + 999) / 1000);
      throw ApiFailure{
          {ErrorCode::kAdViewNotReady,
           "the video has not run its full length on the server: " + std::to_string(wait) + " s to go",
           static_cast<int>(std::min<int64_t>(wait, 3600))}};
    }
    case storage::WheelOutcome::kViewSpent:
      Fail(ErrorCode::kAdViewAlreadyPaid, "this view has already paid: a view spins the wheel once");
    case storage::WheelOutcome::kViewSuperseded:
      Fail(ErrorCode::kAdViewSuperseded, "a later view was started: this one can no longer spin the wheel");
    case storage::WheelOutcome::kViewWrongPlacement:
      Fail(ErrorCode::kAdViewWrongPlacement, "this view is not of the placement \"" +
                                                 std::string(wire::kWheelVideoPlacement) +
                                                 "\": only a view started for the wheel spins it");
  }
  const bool known = result.sector >= 0 && static_cast<size_t>(result.sector) < sectors.size();
  return {{"sector", result.sector},
          {"prize", known ? sectors[result.sector].value : 0},
          {"prizePaid", result.prizePaid},
          {"free", free},
          {"video", video},
          {"price", spin.price},
          {"currency", std::string(wire::kWheelCurrency)},
          {"balance", result.balance},
          {"nextFreeSpinMs", next},
          {"serverTimeMs", now}};
}

}  // namespace ruvo::backend
