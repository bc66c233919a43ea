/*
 * Keeps one token bucket per key, created full and refilled from the elapsed time when Take next
 * sees it, so no timer is needed. One mutex guards all buckets. With perSecond at zero or below,
 * Take accepts everything and Refund does nothing.
 */
#include "services/backend/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace ruvo::backend {

namespace {
constexpr size_t kForgetThreshold = 100000;  // buckets kept before idle ones are dropped
}

int RateLimiter::Take(const std::string& key, int64_t nowMs, double cost) {
  if (limit_.perSecond <= 0) return 0;  // limiting switched off
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= kForgetThreshold) ForgetIdle(nowMs);
  auto [it, inserted] = buckets_.try_emplace(key, Bucket{limit_.burst, nowMs});
  Bucket& b = it->second;
  if (!inserted && nowMs > b.lastMs) {
    b.tokens = std::min(limit_.burst, b.tokens + (nowMs - b.lastMs) / 1000.0 * limit_.perSecond);
    b.lastMs = nowMs;
  }
  if (b.tokens >= cost) {
    b.tokens -= cost;
    return 0;
  }
  // With 2 tokens left, a cost of 7 at 2 per second waits ceil(5 / 2) = 3 seconds; the 1e9 cap
  // keeps the cast within int.
  const double wait = (cost - b.tokens) / limit_.perSecond;
  return std::max(1, static_cast<int>(std::min(std::ceil(wait), 1e9)));
}

void RateLimiter::Refund(const std::string& key, double cost) {
  if (limit_.perSecond <= 0) return;
  std::lock_guard lock(mutex_);
  if (auto it = buckets_.find(key); it != buckets_.end())
    it->second.tokens = std::min(limit_.burst, it->second.tokens + cost);
}

void RateLimiter::ForgetIdle(int64_t nowMs) {
  // A bucket that would be full again carries no information.
  const double refillMs = limit_.burst / limit_.perSecond * 1000.0;
  std::erase_if(buckets_, [&](const auto& entry) { return nowMs - entry.second.lastMs >= refillMs; });
}

}  // namespace ruvo::backend
