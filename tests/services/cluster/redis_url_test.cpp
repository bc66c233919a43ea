// The addresses a cluster node is given on its command line.
#include <gtest/gtest.h>

#include "services/cluster/redis_client.h"

namespace ruvo::cluster {
namespace {

// Runs the two address parsers over tables of good and bad strings and compares the host and port
// they write out. The two differ in one rule: a Redis URL without a port falls back to 6379, while
// a host-and-port string without one is refused. Both strip the brackets from an IPv6 host.
TEST(ClusterAddresses, RedisUrlsAreHostAndPortOnly) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
      {"redis://cache.internal", true, "cache.internal", 6379},
      {"redis://127.0.0.1:6380/", true, "127.0.0.1", 6380},
      {"redis://[::1]:7000", true, "::1", 7000},
      {"127.0.0.1:6379", false, "", 0},           // no scheme
      {"rediss://127.0.0.1:6379", false, "", 0},  // TLS is not spoken
      {"redis://user:pw@127.0.0.1:6379", false, "", 0},
      {"redis://127.0.0.1:6379/2", false, "", 0},
      {"redis://127.0.0.1:0", false, "", 0},
      {"redis://127.0.0.1:70000", false, "", 0},
      {"redis://127.0.0.1:63x9", false, "", 0},
      {"redis://", false, "", 0},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a reason left by an earlier row cannot satisfy the check
    // for a non-empty one.
    std::string host, why;
    uint16_t port = 0;
    EXPECT_EQ(ParseRedisUrl(c.url, &host, &port, &why), c.ok) << c.url;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.url;
      EXPECT_EQ(port, c.port) << c.url;
    } else {
      EXPECT_FALSE(why.empty()) << c.url;
    }
  }
}

TEST(ClusterAddresses, AdvertisedAddressesNeedHostAndPort) {
  std::string host;
  uint16_t port = 0;
  EXPECT_TRUE(ParseHostPort("10.0.0.5:7350", &host, &port));
  EXPECT_EQ(host, "10.0.0.5");
  EXPECT_EQ(port, 7350);
  EXPECT_TRUE(ParseHostPort("[fd00::5]:7350", &host, &port));
  EXPECT_EQ(host, "fd00::5");
  // 65536 is one above what uint16_t holds, so it must be refused and not wrap to 0.
  for (const char* bad : {"10.0.0.5", ":7350", "10.0.0.5:", "10.0.0.5:port", "10.0.0.5:65536"})
    EXPECT_FALSE(ParseHostPort(bad, &host, &port)) << bad;
}

}  // namespace
}  // namespace ruvo::cluster
