// Online tables when the room service itself goes wrong or a member lies, across real processes: the
// server stopped mid-game and started again on its port, and one client announcing moves it may not make.
#include <signal.h>

#include <fstream>
#include <sstream>

#include "online_table_fixture.h"

namespace ruvo::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kNow{1};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `text` that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

class ServerFaultTest : public OnlinePlayTest {
 protected:
  // The actor number and host role each client printed when it joined the room.
  struct Seat {
    int actor = 0;
    bool host = false;
  };
  Seat JoinedAs(size_t client) {
    auto joined = clients_[client]->WaitForLine(R"(^joined room \S+ as actor (\d+), (host|guest)$)", kLong);
    EXPECT_TRUE(joined) << "client " << client << " joined no room";
    if (!joined) return {};
    return {std::stoi((*joined)[1]), (*joined)[2] == "host"};
  }
  std::string StderrOf(size_t client) const {
    return ReadFile(dir_ / ("client" + std::to_string(client) + ".err"));
  }
};

class ServerRestartTest : public ServerFaultTest, public ::testing::WithParamInterface<int> {};

// The server goes away in the middle of a game (killed, or stopped cleanly) and comes back on the same
// port with no rooms. Every client notices, tries to take its seat back, is told the game is gone, says
// so and returns to the title; none hangs. The restarted server then serves a new table.
TEST_P(ServerRestartTest, EveryClientSaysSoAndReturnsToTheTitle) {
  StartServer();
  std::vector<size_t> table;
  for (int i = 0; i < 3; ++i) {
    auto args = Random(3, 1);
    args.push_back("--trace");
    table.push_back(AddClient(args, 71 + i));
  }
  for (size_t c : table)
    ASSERT_TRUE(clients_[c]->WaitForLine("^turn ended$", kLong)) << "client " << c << " saw no turn end";
  const uint16_t port = server_->Port();
  server_->Stop(GetParam());
  std::this_thread::sleep_for(seconds(2));  // long enough for every client to find the connection gone
  ASSERT_TRUE(server_->Start(port)) << "ruvo-server did not start again on port " << port;
  ASSERT_EQ(server_->Port(), port);

  for (size_t c : table) {
    auto status = clients_[c]->Wait(seconds(90));
    ASSERT_TRUE(status.has_value()) << "client " << c << " hangs after the server restart";
    EXPECT_EQ(*status, 1) << "client " << c;
    const auto lost = clients_[c]->WaitForLine("^connection lost: (.+)$", kNow);
    ASSERT_TRUE(lost) << "client " << c << " did not say the connection was lost";
    EXPECT_EQ((*lost)[1], "The connection to the game server was lost. Check your connection and try again.")
        << "client " << c;
    EXPECT_TRUE(clients_[c]->WaitForLine("^back at the title after the lost connection$", kNow))
        << "client " << c;
    EXPECT_TRUE(clients_[c]->WaitForLine("^1 games, 1 failed$", kNow)) << "client " << c;
  }

  const size_t a = AddClient(Random(2, 1), 81);
  const size_t b = AddClient(Random(2, 1), 82);
  ExpectAllFinish({a, b}, 1, seconds(180));
  ExpectSameHash({a, b}, 1);
}

INSTANTIATE_TEST_SUITE_P(Stops, ServerRestartTest, ::testing::Values(SIGKILL, SIGTERM), [](const auto& info) {
  return std::string(info.param == SIGKILL ? "Killed" : "Stopped");
});

// One client of three announces, on its second turn, a card its seat does not hold and a draw in another
// seat's name. No other client applies either: the host refuses both with a line each; a guest refuses the
// card, asks the host for the running table and sets the draw aside while it waits. The game goes on and
// every client ends it on the same table.
TEST_F(ServerFaultTest, ForgedMovesAreRefusedByEveryOtherClient) {
  StartServer();
  std::vector<size_t> table;
  for (int i = 0; i < 3; ++i) {
    auto args = Random(3, 1);
    args.push_back("--trace");
    if (i == 2) args.push_back("--forge-move");
    table.push_back(AddClient(args, 91 + i));
  }
  const size_t forger = table[2];
  std::map<size_t, Seat> seats;
  for (size_t c : table)
    seats[c] = JoinedAs(c);
  ExpectAllFinish(table, 1, seconds(180));
  ExpectSameHash(table, 1, false);
  const auto forged = clients_[forger]->WaitForLine("^forged two moves$", kNow);
  ASSERT_TRUE(forged) << "the forging client never had a turn";

  const std::string forgerId = std::to_string(seats[forger].actor);
  for (size_t c : table) {
    if (c == forger) continue;
    const std::string log = StderrOf(c);
    const auto card = LinesWith(log, "refused discardSlotTap");
    ASSERT_EQ(card.size(), 1u) << "client " << c << ":\n" << log;
    EXPECT_NE(card[0].find("of player " + forgerId + ", a card the seat does not hold"), std::string::npos)
        << card[0];
    // The draw names a seat whose turn it is not. The host refuses it; a guest has refused the card just
    // before and waits for the host's running table, so it sets the draw aside unapplied.
    const auto draw = LinesWith(log, "refused deckTapByPlayer of player ");
    ASSERT_EQ(draw.size(), seats[c].host ? 1u : 0u) << "client " << c << ":\n" << log;
    if (seats[c].host) {
      EXPECT_NE(draw[0].find("out of its turn"), std::string::npos) << draw[0];
    }
    EXPECT_EQ(LinesWith(log, "refused").size(), seats[c].host ? 2u : 1u)
        << "client " << c << " refused a fair move:\n"
        << log;
    const auto lines = GameLines(*clients_[c]);
    ASSERT_FALSE(lines.empty()) << "client " << c << " printed no game line";
    EXPECT_EQ(lines[0].desyncs, seats[c].host ? 2 : 1)
        << "client " << c << ": the game line counts each refusal";
    if (!seats[c].host) {
      EXPECT_TRUE(clients_[c]->WaitForLine("^snapshot applied$", kNow))
          << "guest " << c << " did not take the host's running table";
    }
  }
  // The forger's own table never took its forged moves, and nobody refused any of its fair ones.
  EXPECT_TRUE(LinesWith(StderrOf(forger), "refused").empty()) << StderrOf(forger);
}

}  // namespace
}  // namespace ruvo::e2e
