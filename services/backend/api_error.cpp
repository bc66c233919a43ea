/*
 * Translates an error code into what a client sees: a stable name, an HTTP status, a hint whether
 * to try again, and the JSON body. The three lookups are independent, so a new code needs an entry
 * in ErrorName and HttpStatus and a decision in IsRetryable. A value outside the enumeration is
 * reported as an internal error with status 500, yet counts as not retryable.
 */
#include "services/backend/api_error.h"

#include <nlohmann/json.hpp>

namespace ruvo::backend {

// The switch has no default, which lets a compiler warn when an enumerator is left out. The names
// go out in the "error" field, so renaming one changes the replies clients receive.
const char* ErrorName(ErrorCode code) {
  switch (code) {
    case ErrorCode::kInvalidParams:
      return "InvalidParams";
    case ErrorCode::kAccountNotFound:
      return "AccountNotFound";
    case ErrorCode::kInsufficientFunds:
      return "InsufficientFunds";
    case ErrorCode::kNotFound:
      return "NotFound";
    case ErrorCode::kNotAuthenticated:
      return "NotAuthenticated";
    case ErrorCode::kNotAuthorized:
      return "NotAuthorized";
    case ErrorCode::kMethodNotAllowed:
      return "MethodNotAllowed";
    case ErrorCode::kRequestTooLarge:
      return "RequestTooLarge";
    case ErrorCode::kServiceUnavailable:
      return "ServiceUnavailable";
    case ErrorCode::kStatisticNotFound:
      return "StatisticNotFound";
    case ErrorCode::kUsersAlreadyFriends:
      return "UsersAlreadyFriends";
    case ErrorCode::kTooManyRequests:
      return "TooManyRequests";
    case ErrorCode::kCurrencyOverflow:
      return "CurrencyOverflow";
    case ErrorCode::kAmountAboveLimit:
      return "AmountAboveLimit";
    case ErrorCode::kCurrencyRateExceeded:
      return "CurrencyRateExceeded";
    case ErrorCode::kValueOutOfRange:
      return "ValueOutOfRange";
    case ErrorCode::kStatisticStepTooLarge:
      return "StatisticStepTooLarge";
    case ErrorCode::kStatisticRateExceeded:
      return "StatisticRateExceeded";
    case ErrorCode::kDataQuotaExceeded:
      return "DataQuotaExceeded";
    case ErrorCode::kResultTooLarge:
      return "ResultTooLarge";
    case ErrorCode::kAchievementNotEarned:
      return "AchievementNotEarned";
    case ErrorCode::kAdViewNotFound:
      return "AdViewNotFound";
    case ErrorCode::kAdViewNotReady:
      return "AdViewNotReady";
    case ErrorCode::kAdViewAlreadyPaid:
      return "AdViewAlreadyPaid";
    case ErrorCode::kAdViewSuperseded:
      return "AdViewSuperseded";
    case ErrorCode::kFreeSpinNotDue:
      return "FreeSpinNotDue";
    case ErrorCode::kAdViewWrongPlacement:
      return "AdViewWrongPlacement";
    case ErrorCode::kDailyRewardNotDue:
      return "DailyRewardNotDue";
    case ErrorCode::kInternalError:
      return "InternalError";
  }
  return "InternalError";
}

// The status tells the client what kind of refusal it got: 400 for a request that is wrong in
// itself, 404 for something absent, 409 for a valid request that the stored state rules out, and
// 429 for going too fast.
int HttpStatus(ErrorCode code) {
  switch (code) {
    case ErrorCode::kInvalidParams:
      return 400;
    case ErrorCode::kAccountNotFound:
      return 404;
    // The request is well formed and could succeed with another balance, hence a conflict and not
    // 400.
    case ErrorCode::kInsufficientFunds:
      return 409;
    case ErrorCode::kNotFound:
      return 404;
    case ErrorCode::kNotAuthenticated:
      return 401;
    case ErrorCode::kNotAuthorized:
      return 403;
    case ErrorCode::kMethodNotAllowed:
      return 405;
    case ErrorCode::kRequestTooLarge:
      return 413;
    case ErrorCode::kServiceUnavailable:
      return 503;
    case ErrorCode::kStatisticNotFound:
      return 404;
    case ErrorCode::kUsersAlreadyFriends:
      return 409;
    case ErrorCode::kTooManyRequests:
      return 429;
    case ErrorCode::kCurrencyOverflow:
      return 409;
    // Differs from CurrencyOverflow above: here the amount alone is refused, whatever the balance.
    case ErrorCode::kAmountAboveLimit:
      return 400;
    case ErrorCode::kCurrencyRateExceeded:
      return 429;
    case ErrorCode::kValueOutOfRange:
      return 400;
    case ErrorCode::kStatisticStepTooLarge:
      return 409;
    case ErrorCode::kStatisticRateExceeded:
      return 429;
    case ErrorCode::kDataQuotaExceeded:
      return 409;
    case ErrorCode::kResultTooLarge:
      return 409;
    case ErrorCode::kAchievementNotEarned:
      return 409;
    case ErrorCode::kAdViewNotFound:
      return 404;
    case ErrorCode::kAdViewNotReady:
    case ErrorCode::kAdViewAlreadyPaid:
    case ErrorCode::kAdViewSuperseded:
    case ErrorCode::kFreeSpinNotDue:
    case ErrorCode::kAdViewWrongPlacement:
      return 409;
    case ErrorCode::kDailyRewardNotDue:
      return 409;
    case ErrorCode::kInternalError:
      return 500;
  }
  return 500;
}

// True for exactly the codes that HttpStatus maps to 429, 500 or 503; keep the two in step.
// AdViewNotReady is not among them, although waiting resolves it: CompleteAdView passes the
// seconds left with that error instead.
bool IsRetryable(ErrorCode code) {
  return code == ErrorCode::kServiceUnavailable || code == ErrorCode::kTooManyRequests ||
         code == ErrorCode::kCurrencyRateExceeded || code == ErrorCode::kStatisticRateExceeded ||
         code == ErrorCode::kInternalError;
}

// Sends both the number and the name of the code, so renumbering the enumeration changes replies
// too. Other fields of the error, such as the wait set by CompleteAdView, do not appear in this
// JSON.
std::string ErrorBody(const ApiError& error) {
  nlohmann::json body{{"code", static_cast<int>(error.code)},
                      {"error", ErrorName(error.code)},
                      {"errorMessage", error.message}};
  // Messages can quote client text, and StartAdView cuts a placement name at 64 bytes, possibly
  // inside a UTF-8 character. The replace handler substitutes invalid bytes; the default one would
  // throw while the error is being reported.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ruvo::backend
