// The real ruvo-server program as a separate process on 127.0.0.1, driven by the client library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/room/property_codec.h"
#include "platform/room/room_client.h"
#include "services/auth/ticket.h"

extern char** environ;

namespace ruvo::e2e {
namespace {

const std::string kSecret = "room-e2e-secret-0123456789abcdef";

class RoomServerProcess {
 public:
  explicit RoomServerProcess(const std::string& name) {
    dir_ =
        std::filesystem::temp_directory_path() / ("ruvo-room-e2e-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "config.json") << R"({"auth": {"secret": ")" << kSecret
                                        << R"("}, "room": {"app_ids": ["ruvo"], "idle_timeout_ms": 2000}})";
    const std::string program = std::string(RUVO_BINARY_DIR) + "/bin/ruvo-server";
    std::vector<std::string> args = {program,
                                     "--port",
                                     "0",
                                     "--data",
                                     (dir_ / "data").string(),
                                     "--config",
                                     (dir_ / "config.json").string(),
                                     "--port-file",
                                     (dir_ / "port").string()};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500 && pid_ > 0 && port_ == 0; ++i) {
      std::ifstream in(dir_ / "port");
      if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RoomServerProcess() {
    Stop();
    std::filesystem::remove_all(dir_);
  }
  // SIGTERM; the exit status, or -1 when it had to be killed.
  int Stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return status_ = -1;
  }
  uint16_t Port() const { return port_; }
  std::string Log() const {
    std::ifstream in(dir_ / "log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  int status_ = -1;
};

struct Player {
  explicit Player(const std::string& id) : id(id) {
    auto& e = client.Events();
    e.onConnected = [this](bool ok, int32_t code) {
      connected = ok;
      connectCode = code;
    };
    e.onDisconnected = [this](const std::string&) { ++disconnects; };
    e.onJoinFailed = [this](wire::Op, int32_t code) { joinError = code; };
    e.onRpc = [this](int32_t sender, const std::string& method, const wire::Values&) {
      rpcs.push_back(method + "@" + std::to_string(sender));
    };
  }
  void Connect(uint16_t port, const std::string& version = "7") {
    room::RoomClientSettings s;
    s.port = port;
    s.appId = "ruvo";
    s.gameVersion = version;
    s.nickname = id;
    s.ticket = services::TicketAuthority::FromSecret(kSecret)->Issue(id, std::chrono::seconds(600),
                                                                     services::Clock::now());
    client.Connect(s);
  }
  std::string id;
  room::RoomClient client;
  bool connected = false;
  int32_t connectCode = 0;
  int disconnects = 0;
  int32_t joinError = 0;
  std::vector<std::string> rpcs;
};

bool Pump(const std::vector<Player*>& players, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (auto* p : players)
      p->client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RoomE2E, TwoPlayersMeetThroughTheRealServerAndAThirdVersionDoesNot) {
  RoomServerProcess server("meet");
  ASSERT_NE(server.Port(), 0) << server.Log();
  Player host("host"), guest("guest"), stranger("stranger");
  host.Connect(server.Port());
  guest.Connect(server.Port());
  stranger.Connect(server.Port(), "8");
  ASSERT_TRUE(Pump({&host, &guest, &stranger},
                   [&] { return host.connected && guest.connected && stranger.connected; }));

  wire::RoomOptions options;
  options.maxPlayers = 2;
  options.playerTtlMs = 20'000;
  options.emptyRoomTtlMs = 300'000;
  options.customProperties["GameMode"] = std::string("OnlineRandom");
  options.lobbyProperties = {"GameMode"};
  host.client.CreateRoom("OnlineRandomabcd", options);
  ASSERT_TRUE(Pump({&host}, [&] { return host.client.InRoom(); }));
  stranger.client.JoinRandomRoom({{"GameMode", std::string("OnlineRandom")}}, 2);
  ASSERT_TRUE(Pump({&stranger}, [&] { return stranger.joinError != 0; }));
  EXPECT_EQ(stranger.joinError, wire::error::kNoMatchFound) << "another game version never meets this room";

  guest.client.JoinRandomRoom({{"GameMode", std::string("OnlineRandom")}}, 2);
  ASSERT_TRUE(
      Pump({&host, &guest}, [&] { return guest.client.InRoom() && host.client.Players().size() == 2; }));
  host.client.SetLocalPlayerProperties({{"pWentToBG", room::EncodePropertyValue(false)}});
  host.client.Rpc("setGameRound", wire::RpcTarget::kAllBuffered, {wire::Value(1)});
  host.client.Rpc("setTurn", wire::RpcTarget::kAll, {wire::Value(2)});
  ASSERT_TRUE(Pump({&host, &guest}, [&] {
    return guest.rpcs.size() == 2 && guest.client.Player(1)->properties.count("pWentToBG");
  }));
  EXPECT_EQ(guest.rpcs, (std::vector<std::string>{"setGameRound@1", "setTurn@1"}));
  EXPECT_EQ(room::DecodePropertyValue(guest.client.Player(1)->properties.at("pWentToBG")),
            nlohmann::json(false));
  const std::string log = server.Log();
  EXPECT_NE(log.find("websocket"), std::string::npos) << "one log line per connection event";
  EXPECT_EQ(log.find(kSecret), std::string::npos) << "the ticket secret is never logged";
}

TEST(RoomE2E, RejoinAfterALostConnectionKeepsTheSeat) {
  RoomServerProcess server("rejoin");
  ASSERT_NE(server.Port(), 0) << server.Log();
  Player a("a"), b("b");
  a.Connect(server.Port());
  b.Connect(server.Port());
  ASSERT_TRUE(Pump({&a, &b}, [&] { return a.connected && b.connected; }));
  wire::RoomOptions options;
  options.maxPlayers = 2;
  options.playerTtlMs = 20'000;
  options.isVisible = false;
  a.client.CreateRoom("4703", options);
  ASSERT_TRUE(Pump({&a}, [&] { return a.client.InRoom(); }));
  b.client.JoinRoom("4703");
  // The host must have seen the guest arrive before the guest's seat can be seen going inactive.
  ASSERT_TRUE(Pump({&a, &b}, [&] { return b.client.InRoom() && a.client.Player(2); }));
  b.client.DropConnection();
  ASSERT_TRUE(Pump({&a, &b},
                   [&] { return b.disconnects == 1 && a.client.Player(2) && a.client.Player(2)->inactive; }));
  b.connected = false;
  b.Connect(server.Port());
  ASSERT_TRUE(Pump({&b}, [&] { return b.connected; }));
  b.client.RejoinRoom("4703");
  ASSERT_TRUE(Pump({&a, &b},
                   [&] { return b.client.InRoom() && a.client.Player(2) && !a.client.Player(2)->inactive; }));
  EXPECT_EQ(b.client.LocalActor(), 2);
}

TEST(RoomE2E, SigtermStopsCleanlyWhileClientsAreConnected) {
  RoomServerProcess server("sigterm");
  ASSERT_NE(server.Port(), 0) << server.Log();
  Player a("a");
  a.Connect(server.Port());
  ASSERT_TRUE(Pump({&a}, [&] { return a.connected; }));
  a.client.CreateRoom("r", wire::RoomOptions{});
  ASSERT_TRUE(Pump({&a}, [&] { return a.client.InRoom(); }));
  EXPECT_EQ(server.Stop(), 0) << server.Log();
  ASSERT_TRUE(Pump({&a}, [&] { return a.disconnects == 1; }));
  EXPECT_NE(server.Log().find("received SIGTERM"), std::string::npos);
}

}  // namespace
}  // namespace ruvo::e2e
