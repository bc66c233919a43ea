#include "services/room/room_limits.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace ruvo::room {

namespace {
// Refills add fractions of a token; a whole token reached by many small steps may fall short by rounding.
constexpr double kWholeToken = 1.0 - 1e-9;
}  // namespace

double KeyedBudget::Refilled(const Bucket& bucket, LimitClock::time_point now) const {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - bucket.last).count();
  return std::min<double>(perMinute_, bucket.tokens + std::max(0.0, minutes) * perMinute_);
}

bool KeyedBudget::Allows(const std::string& key, LimitClock::time_point now) {
  if (perMinute_ <= 0) return false;
  auto it = buckets_.find(key);
  return it == buckets_.end() || Refilled(it->second, now) >= kWholeToken;
}

bool KeyedBudget::Take(const std::string& key, LimitClock::time_point now) {
  if (perMinute_ <= 0) return false;
  if (buckets_.size() >= nextSweep_) ForgetFull(now);
  auto [it, inserted] = buckets_.try_emplace(key, Bucket{static_cast<double>(perMinute_), now});
  Bucket& bucket = it->second;
  bucket.tokens = Refilled(bucket, now);
  bucket.last = now;
  if (bucket.tokens < kWholeToken) return false;
  bucket.tokens = std::max(0.0, bucket.tokens - 1.0);
  return true;
}

void KeyedBudget::ForgetFull(LimitClock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= perMinute_; });
  // Sweep again only once the map has doubled, so a map of busy keys is not swept on every event.
  nextSweep_ = std::max<size_t>(1024, buckets_.size() * 2);
}

std::string AddressKey(std::string_view remote, bool* loopback) {
  *loopback = false;
  const auto colon = remote.rfind(':');
  if (colon == std::string_view::npos) return {};
  boost::system::error_code ec;
  auto address = boost::asio::ip::make_address(std::string(remote.substr(0, colon)), ec);
  if (ec) return {};
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  }
  *loopback = address.is_loopback();
  if (address.is_v4()) return address.to_string();
  auto bytes = address.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace ruvo::room
