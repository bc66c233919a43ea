// The embedded default: start in-process, or join the local server another client started.
#include "services/embedded/embedded_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace ruvo::embedded {
namespace {
namespace fs = std::filesystem;

// Gives each test an empty data directory of its own and starts or finds the embedded services
// over it. Clients that share the directory find each other through its port file, and dropping
// the returned pointer ends the server it started.
class EmbeddedServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs side by side apart, as in
    // ruvo-embedded-4711-AStalePortFileIsIgnored.
    dir_ = fs::temp_directory_path() / ("ruvo-embedded-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same id may have left; a missing path is no error for
    // remove_all.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::unique_ptr<EmbeddedServices> StartOrFind() {
    std::string why;
    auto services = EmbeddedServices::StartOrFind({"", dir_}, &why);
    EXPECT_TRUE(services) << why;
    return services;
  }
  fs::path dir_;
};

TEST_F(EmbeddedServicesTest, TheSecondClientUsesTheFirstClientsServer) {
  auto first = StartOrFind();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->StartedHere());
  EXPECT_EQ(first->Host(), "127.0.0.1");
  EXPECT_TRUE(LocalServerHealthy(first->Port()));
  EXPECT_TRUE(fs::exists(dir_ / "backend.db"));
  EXPECT_TRUE(fs::exists(dir_ / "title-data.json"));

  // The first must still be alive here, or this call would start a server itself.
  auto second = StartOrFind();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->StartedHere());
  EXPECT_EQ(second->Port(), first->Port());

  first.reset();  // the first client quits: its port file goes with it
  EXPECT_FALSE(fs::exists(dir_ / "server.port"));
  auto third = StartOrFind();
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->StartedHere());
}

TEST_F(EmbeddedServicesTest, AStalePortFileIsIgnored) {
  uint16_t stalePort = 0;
  {
    // The scope ends this server, which leaves a port that was really in use but no longer
    // answers.
    auto gone = StartOrFind();
    ASSERT_TRUE(gone);
    stalePort = gone->Port();
  }
  std::ofstream(dir_ / "server.port") << stalePort << "\n";  // as a crashed client leaves it
  auto fresh = StartOrFind();
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->StartedHere());
  EXPECT_TRUE(LocalServerHealthy(fresh->Port()));
}

TEST_F(EmbeddedServicesTest, AConfiguredServerIsUsedAsGiven) {
  std::string why;
  auto remote = EmbeddedServices::StartOrFind({"games.example.org:7350", dir_}, &why);
  ASSERT_TRUE(remote);
  EXPECT_FALSE(remote->StartedHere());
  EXPECT_EQ(remote->BackendUrl(), "http://games.example.org:7350");
  // SetUp removed the directory, so its absence shows that a configured address creates no local
  // data.
  EXPECT_FALSE(fs::exists(dir_));
  // In turn: no colon, no host, port zero, and a port above 65535.
  for (const char* bad : {"no-port", ":7350", "host:0", "host:99999"}) {
    EXPECT_FALSE(EmbeddedServices::StartOrFind({bad, dir_}, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

TEST(EmbeddedDataDir, FollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied at once, since setenv may invalidate the pointer from getenv; later the pointer is only
  // tested for null.
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(DefaultDataDir(), fs::path("/tmp/xdg-test/ruvo"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultDataDir(), fs::path(std::getenv("HOME")) / ".local/share/ruvo");
  if (saved) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace ruvo::embedded
