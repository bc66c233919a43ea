// Error codes of the backend's HTTP API. Every refused request answers with the HTTP status below and the
// body {"code": <number>, "error": "<name>", "errorMessage": "<what to do>"}; docs/backend-api.md has the
// table of codes and which of them are safe to retry.
#pragma once

#include <string>

namespace ruvo::backend {

enum class ErrorCode : int {
  kInvalidParams = 1000,
  kAccountNotFound = 1001,
  kInsufficientFunds = 1059,
  kNotFound = 1071,
  kNotAuthenticated = 1074,
  kNotAuthorized = 1089,
  kMethodNotAllowed = 1090,
  kRequestTooLarge = 1094,
  kServiceUnavailable = 1123,
  kStatisticNotFound = 1143,
  kUsersAlreadyFriends = 1183,
  kTooManyRequests = 1199,
  kCurrencyOverflow = 1205,
  kAmountAboveLimit = 1206,
  kCurrencyRateExceeded = 1207,
  kValueOutOfRange = 1208,
  kStatisticStepTooLarge = 1209,
  kStatisticRateExceeded = 1210,
  kDataQuotaExceeded = 1211,
  kResultTooLarge = 1212,
  kAchievementNotEarned = 1213,
  kDailyRewardNotDue = 1214,
  kAdViewNotFound = 1220,
  kAdViewNotReady = 1221,
  kAdViewAlreadyPaid = 1222,
  kAdViewSuperseded = 1223,
  kFreeSpinNotDue = 1224,
  kAdViewWrongPlacement = 1225,
  kInternalError = 1500,
};

struct ApiError {
  ErrorCode code;
  std::string message;
  int retryAfterSeconds = 0;  // set with the 429 codes
};

const char* ErrorName(ErrorCode code);
int HttpStatus(ErrorCode code);
// Whether a client may send the same request again unchanged (after Retry-After or a back-off).
bool IsRetryable(ErrorCode code);
std::string ErrorBody(const ApiError& error);

}  // namespace ruvo::backend
