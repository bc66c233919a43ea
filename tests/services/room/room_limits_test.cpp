// The counting behind the room service's per-player and per-address limits, on a clock the test moves.
#include "services/room/room_limits.h"

#include <gtest/gtest.h>

namespace ruvo::room {
namespace {

using namespace std::chrono_literals;

TEST(KeyedBudgetTest, AFullBudgetAllowsItsMinuteAtOnceThenRefillsEvenly) {
  KeyedBudget budget(6);  // one every 10 s once spent
  const auto t0 = LimitClock::time_point{} + 1h;
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(budget.Take("p", t0)) << i;
  EXPECT_FALSE(budget.Allows("p", t0));
  EXPECT_FALSE(budget.Take("p", t0 + 9s));
  EXPECT_TRUE(budget.Allows("other", t0)) << "keys do not share a budget";
  // A refused take costs nothing: the token refilled by 10 s is there.
  EXPECT_TRUE(budget.Allows("p", t0 + 10s));
  EXPECT_TRUE(budget.Take("p", t0 + 10s));
  EXPECT_FALSE(budget.Take("p", t0 + 10s));
  // Never more than a minute's worth, however long the key was quiet.
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(budget.Take("p", t0 + 1h)) << i;
  EXPECT_FALSE(budget.Take("p", t0 + 1h));
}

TEST(KeyedBudgetTest, ZeroAllowsNothingAndFullBucketsAreForgotten) {
  KeyedBudget none(0);
  EXPECT_FALSE(none.Allows("p", LimitClock::now()));
  EXPECT_FALSE(none.Take("p", LimitClock::now()));

  KeyedBudget budget(60);
  const auto t0 = LimitClock::time_point{} + 1h;
  for (int i = 0; i < 5'000; ++i)
    budget.Take("k" + std::to_string(i), t0);
  EXPECT_EQ(budget.KeysHeld(), 5'000u) << "keys still in use are kept";
  // Two minutes later those buckets are full again and carry nothing: a sweep, due once the map has
  // doubled, drops them while the new keys stay.
  for (int i = 0; i < 10'000; ++i)
    budget.Take("n" + std::to_string(i), t0 + 2min);
  EXPECT_EQ(budget.KeysHeld(), 10'000u);
}

TEST(AddressKeyTest, CountsIpv4ByAddressAndIpv6ByItsSlash64) {
  struct Case {
    const char* remote;
    const char* key;
    bool loopback;
  };
  const Case cases[] = {
      {"203.0.113.7:50123", "203.0.113.7", false},
      {"127.0.0.1:4000", "127.0.0.1", true},
      {"127.8.9.10:1", "127.8.9.10", true},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd:443", "2001:db8:1:2::/64", false},
      {"2001:db8:1:2::9:443", "2001:db8:1:2::/64", false},
      {"::1:80", "::/64", true},
      {"::ffff:198.51.100.4:80", "198.51.100.4", false},
      {"unknown", "", false},
      {"not-an-address:80", "", false},
  };
  for (const auto& c : cases) {
    bool loopback = !c.loopback;
    EXPECT_EQ(AddressKey(c.remote, &loopback), c.key) << c.remote;
    EXPECT_EQ(loopback, c.loopback) << c.remote;
  }
}

}  // namespace
}  // namespace ruvo::room
