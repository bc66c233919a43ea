#include <gtest/gtest.h>

#include "net/online_services.h"

namespace ruvo {
namespace {

// Where the client goes and whether it speaks TLS: an explicit scheme decides; without one only a
// loopback server is reached over plain TCP.
TEST(ServerAddress, SchemeOrHostDecidesOnTls) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    bool tls;
  } cases[] = {
      {"127.0.0.1:7350", "127.0.0.1", 7350, false},
      {"7350", "127.0.0.1", 7350, false},
      {"localhost:7350", "localhost", 7350, false},
      {"games.example:443", "games.example", 443, true},
      {"10.0.0.5:7350", "10.0.0.5", 7350, true},
      {"https://127.0.0.1:7350", "127.0.0.1", 7350, true},
      {"wss://games.example:7350/", "games.example", 7350, true},
      {"http://games.example:7350", "games.example", 7350, false},
      {"ws://10.0.0.5:80", "10.0.0.5", 80, false},
  };
  for (const auto& c : cases) {
    const auto parsed = ServerAddress::Parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->host, c.host) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
    EXPECT_EQ(parsed->tls, c.tls) << c.text;
  }
  EXPECT_EQ(ServerAddress::Parse("https://games.example:7350")->HttpBase(), "https://games.example:7350");
  for (const char* bad : {"https://", "games.example:0", "games.example:70000", "user@games.example:7350",
                          "games.example:7350/api", "ftp://games.example:21x"})
    EXPECT_FALSE(ServerAddress::Parse(bad)) << bad;
}

}  // namespace
}  // namespace ruvo
