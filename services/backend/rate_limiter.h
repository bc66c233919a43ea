// Per-player budget: a token bucket of `burst` tokens refilled at `perSecond`. A request that finds too few
// tokens is refused with the number of whole seconds after which it will be accepted. Requests cost one
// token; coin and counter budgets charge the amount claimed.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ruvo::backend {

struct RateLimit {
  double burst = 60;
  double perSecond = 20;
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}

  // Takes `cost` tokens (at most `burst`) for `key` at `nowMs` (a steady clock). Returns 0 when accepted,
  // otherwise the seconds to wait (at least 1); a refusal takes nothing.
  int Take(const std::string& key, int64_t nowMs, double cost = 1);
  // Gives back what a Take charged for a call that then failed.
  void Refund(const std::string& key, double cost);

 private:
  struct Bucket {
    double tokens;
    int64_t lastMs;
  };
  void ForgetIdle(int64_t nowMs);

  RateLimit limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace ruvo::backend
