#include "services/backend/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace ruvo::backend {

namespace {
constexpr size_t kForgetThreshold = 100000;  // buckets kept before idle ones are dropped
}

int RateLimiter::Take(const std::string& key, int64_t nowMs) {
  if (limit_.perSecond <= 0) return 0;  // limiting switched off
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= kForgetThreshold) ForgetIdle(nowMs);
  auto [it, inserted] = buckets_.try_emplace(key, Bucket{limit_.burst, nowMs});
  Bucket& b = it->second;
  if (!inserted && nowMs > b.lastMs) {
    b.tokens = std::min(limit_.burst, b.tokens + (nowMs - b.lastMs) / 1000.0 * limit_.perSecond);
    b.lastMs = nowMs;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  const double wait = (1.0 - b.tokens) / limit_.perSecond;
  return std::max(1, static_cast<int>(std::ceil(wait)));
}

void RateLimiter::ForgetIdle(int64_t nowMs) {
  // A bucket that would be full again carries no information.
  const double refillMs = limit_.burst / limit_.perSecond * 1000.0;
  std::erase_if(buckets_, [&](const auto& entry) { return nowMs - entry.second.lastMs >= refillMs; });
}

}  // namespace ruvo::backend
