// What the online tests share: a server with short time-outs, clients started against it, and the reading
// of their per-game lines ("game G seats=N hash=H desyncs=D", "K games, F failed").
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "online_processes.h"

namespace ruvo::e2e {

// Long enough for a whole game on a loaded machine with sanitizers: a test that waits longer has hung.
inline constexpr std::chrono::milliseconds kLong{150000};

// Real seconds; the clients' clocks run `kScale` times faster, the server's do not.
inline constexpr double kScale = 6;

struct GameLine {
  int game = 0;
  int seats = 0;
  std::string hash;
  int desyncs = -1;
};

inline std::vector<GameLine> GameLines(const Child& client) {
  std::vector<GameLine> out;
  const std::regex re(R"(^game (\d+) seats=(\d+) hash=([0-9a-f]+) desyncs=(\d+)$)");
  for (const auto& line : client.Lines()) {
    std::smatch m;
    if (std::regex_match(line, m, re))
      out.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3], std::stoi(m[4])});
  }
  return out;
}

class OnlinePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // One directory per process, so the same test may run many times at once (repeat runs under load).
    dir_ = std::filesystem::path(RUVO_BINARY_DIR) / "e2e-online" / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (HasFailure()) {
      for (size_t i = 0; i < clients_.size(); ++i) {
        if (clients_[i]) std::cerr << "--- client " << i << " ---\n" << clients_[i]->Transcript();
      }
    }
    clients_.clear();
    server_.reset();
    // A failed test's logs and data stay for a look; a passed one's go.
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }

  // A server whose dropped members keep their seat `playerTtlMs` and whose silent peers count as gone
  // after 4 s.
  // `extra` joins the configuration's top level; clients reach the server at `scheme` + its address.
  void StartServer(int playerTtlMs = 20000, const nlohmann::json& extra = nlohmann::json::object(),
                   const std::string& scheme = "") {
    nlohmann::json config = {{"log_level", "warn"},
                             {"room", {{"max_player_ttl_ms", playerTtlMs}, {"idle_timeout_ms", 4000}}}};
    config.update(extra);
    server_ = std::make_unique<OnlineServer>(dir_, config);
    ASSERT_NE(server_->Port(), 0) << "ruvo-server did not start";
    serverAddress_ = scheme + server_->Address();
  }

  // Starts a client; its index in clients_ is returned.
  size_t AddClient(std::vector<std::string> args, int seed, double scale = kScale) {
    // Traced, so a failure's transcript shows where the table stood.
    std::vector<std::string> all = {
        "--trace", "--server",          serverAddress_, "--time-scale", std::to_string(scale),
        "--seed",  std::to_string(seed)};
    all.insert(all.end(), clientExtra_.begin(), clientExtra_.end());
    all.insert(all.end(), args.begin(), args.end());
    clients_.push_back(StartClient(dir_, "client" + std::to_string(clients_.size()), all));
    EXPECT_NE(clients_.back(), nullptr);
    return clients_.size() - 1;
  }
  static std::vector<std::string> Random(int players, int games) {
    return {"--online", "random", "--players", std::to_string(players), "--games", std::to_string(games)};
  }

  // Waits for every client to end by itself; each must report all its games done.
  void ExpectAllFinish(const std::vector<size_t>& which, int games, std::chrono::seconds timeout) {
    const auto end = Clock::now() + timeout;
    for (size_t i : which) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      auto status = clients_[i]->Wait(std::max(left, std::chrono::milliseconds(1)));
      ASSERT_TRUE(status.has_value()) << "client " << i << " did not finish";
      EXPECT_EQ(*status, 0) << "client " << i;
      EXPECT_TRUE(clients_[i]->WaitForLine("^" + std::to_string(games) + " games, 0 failed$",
                                           std::chrono::milliseconds(100)))
          << "client " << i;
    }
  }

  // Every client of `which` printed game `game` with one hash; returns it.
  std::string ExpectSameHash(const std::vector<size_t>& which, int game, bool zeroDesyncs = true) {
    std::map<std::string, int> hashes;
    int seats = -1;
    for (size_t i : which) {
      const auto lines = GameLines(*clients_[i]);
      const auto it =
          std::find_if(lines.begin(), lines.end(), [&](const GameLine& l) { return l.game == game; });
      if (it == lines.end()) {
        ADD_FAILURE() << "client " << i << " has no line for game " << game;
        continue;
      }
      ++hashes[it->hash];
      if (seats < 0) seats = it->seats;
      EXPECT_EQ(it->seats, seats) << "client " << i;
      if (zeroDesyncs) {
        EXPECT_EQ(it->desyncs, 0) << "client " << i << " game " << game;
      }
    }
    EXPECT_EQ(hashes.size(), 1u) << "the clients ended game " << game << " with different tables";
    return hashes.empty() ? std::string() : hashes.begin()->first;
  }

  std::filesystem::path dir_;
  std::unique_ptr<OnlineServer> server_;
  std::vector<std::unique_ptr<Child>> clients_;
  std::string serverAddress_;             // what the clients' --server says
  std::vector<std::string> clientExtra_;  // given to every client started after it is set
};

}  // namespace ruvo::e2e
