// Per-player request budget: a token bucket of `burst` requests refilled at `perSecond`. A request that
// finds the bucket empty is refused with the number of whole seconds after which one will be accepted.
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

  // Takes one token for `key` at `nowMs` (a steady clock). Returns 0 when accepted, otherwise the
  // seconds to wait (at least 1).
  int Take(const std::string& key, int64_t nowMs);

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
