// Whole online games across real processes: ruvo-server and headless clients on 127.0.0.1. Every client
// of a table must end every game with the same table and without a single mismatch along the way.
#include "online_table_fixture.h"
#include "support/test_certificates.h"

namespace ruvo::e2e {
namespace {

using std::chrono::seconds;

class RandomRoomTest : public OnlinePlayTest, public ::testing::WithParamInterface<int> {};

// N humans seeking an N-seat random room meet in one room and play two games at that table. They meet only
// if every one of them is searching before the room wait (20 s of the first one's clock) runs out; at the
// usual scale that is 3.3 s for four sanitized clients to start on a busy machine, which two cores running
// other tests do not always give, so these clients run at half the usual pace.
TEST_P(RandomRoomTest, HumansMeetAndEndEveryGameWithOneTable) {
  const int humans = GetParam();
  StartServer();
  std::vector<size_t> all;
  for (int i = 0; i < humans; ++i)
    all.push_back(AddClient(Random(humans, 2), 11 + i, kScale / 2));
  ExpectAllFinish(all, 2, seconds(480));
  for (int game = 1; game <= 2; ++game)
    ExpectSameHash(all, game);
  const auto lines = GameLines(*clients_[all[0]]);
  ASSERT_FALSE(lines.empty()) << "the first client printed no game line";
  EXPECT_EQ(lines[0].seats, humans);
}

INSTANTIATE_TEST_SUITE_P(Humans, RandomRoomTest, ::testing::Values(2, 3, 4));

TEST_F(OnlinePlayTest, PrivateRoomIsJoinedByItsCode) {
  StartServer();
  const size_t creator = AddClient({"--online", "private", "--create", "--players", "3", "--games", "1"}, 21);
  const auto code = clients_[creator]->WaitForLine(R"(^code (\d{4})$)", std::chrono::milliseconds(60000));
  ASSERT_TRUE(code) << "the creator printed no room code";
  const std::string room = (*code)[1];
  const size_t first = AddClient({"--online", "private", "--join", room, "--games", "1"}, 22);
  const size_t second = AddClient({"--online", "private", "--join", room, "--games", "1"}, 23);
  ExpectAllFinish({creator, first, second}, 1, seconds(180));
  ExpectSameHash({creator, first, second}, 1);
  const auto lines = GameLines(*clients_[first]);
  ASSERT_FALSE(lines.empty()) << "the first joiner printed no game line";
  EXPECT_EQ(lines[0].seats, 3);  // the joiners took the creator's seat count
}

// The whole product over TLS: a server with a certificate of a private authority, clients that trust only
// that authority (room, chat and backend all over wss:// and https://) play a private room to the result.
TEST_F(OnlinePlayTest, APrivateRoomIsPlayedOverTls) {
  test_support::TestCertificates certificates;
  ASSERT_TRUE(certificates.Ok());
  StartServer(20000, {{"tls", {{"cert", certificates.CertFile()}, {"key", certificates.KeyFile()}}}},
              "https://");
  clientExtra_ = {"--ca", certificates.CaFile()};
  // Seeds 31 and 32 make a short game.
  const size_t creator = AddClient({"--online", "private", "--create", "--players", "2", "--games", "1"}, 31);
  const auto code = clients_[creator]->WaitForLine(R"(^code (\d{4})$)", std::chrono::milliseconds(60000));
  ASSERT_TRUE(code) << "the creator printed no room code";
  const size_t joiner = AddClient({"--online", "private", "--join", (*code)[1], "--games", "1"}, 32);
  ExpectAllFinish({creator, joiner}, 1, seconds(180));
  ExpectSameHash({creator, joiner}, 1);

  // A client that does not trust the server's authority gets nowhere.
  clientExtra_ = {"--ca", certificates.OtherCaFile()};
  const size_t stranger =
      AddClient({"--online", "private", "--create", "--players", "2", "--games", "1"}, 27);
  auto status = clients_[stranger]->Wait(std::chrono::milliseconds(60000));
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_FALSE(clients_[stranger]->WaitForLine(R"(^code \d{4}$)", std::chrono::milliseconds(10)));
}

TEST_F(OnlinePlayTest, JoiningAnUnknownCodeSaysSoAndReturnsToTheTitle) {
  StartServer();
  const size_t joiner = AddClient({"--online", "private", "--join", "0000", "--games", "1"}, 24);
  auto status = clients_[joiner]->Wait(std::chrono::milliseconds(60000));
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(clients_[joiner]->WaitForLine("^connection lost: ", std::chrono::milliseconds(10)));
  EXPECT_TRUE(clients_[joiner]->WaitForLine("^back at the title", std::chrono::milliseconds(10)));
  EXPECT_TRUE(clients_[joiner]->WaitForLine("^1 games, 1 failed$", std::chrono::milliseconds(10)));
}

// Two humans at a three-seat random table: after the room wait the host seats a computer player in the
// empty seat, and both clients play it alike.
TEST_F(OnlinePlayTest, RoomWaitFillsEmptySeatsWithComputerPlayers) {
  StartServer();
  const size_t a = AddClient(Random(3, 1), 31);
  const size_t b = AddClient(Random(3, 1), 32);
  ExpectAllFinish({a, b}, 1, seconds(180));
  ExpectSameHash({a, b}, 1);
  const auto lines = GameLines(*clients_[a]);
  ASSERT_FALSE(lines.empty()) << "the first client printed no game line";
  EXPECT_EQ(lines[0].seats, 3);
}

// The rooms a client joined, in order, from its traced "joined room NAME as actor N, ..." lines.
std::vector<std::string> RoomsJoined(const Child& client) {
  std::vector<std::string> rooms;
  const std::regex re(R"(^joined room (\S+) as actor \d+)");
  for (const auto& line : client.Lines()) {
    std::smatch m;
    if (std::regex_search(line, m, re)) rooms.push_back(m[1]);
  }
  return rooms;
}

// A random table with a computer seat plays its next game in a new room: at the countdown's end the
// clients leave ("leaveRoom", "leaveGameAndJoinNewRoom") and search again one second apart per actor
// number, so the first creates the new room and the other finds it. Both must land in the same new room
// and end its game with one table.
TEST_F(OnlinePlayTest, TableWithAComputerSeatMovesToANewRoomTogether) {
  StartServer();
  const size_t a = AddClient(Random(3, 2), 41);
  const size_t b = AddClient(Random(3, 2), 42);
  ExpectAllFinish({a, b}, 2, seconds(240));
  ExpectSameHash({a, b}, 1);
  ExpectSameHash({a, b}, 2);
  const auto roomsA = RoomsJoined(*clients_[a]);
  const auto roomsB = RoomsJoined(*clients_[b]);
  ASSERT_EQ(roomsA.size(), 2u) << clients_[a]->Transcript();
  ASSERT_EQ(roomsB.size(), 2u) << clients_[b]->Transcript();
  EXPECT_EQ(roomsA[0], roomsB[0]);
  EXPECT_EQ(roomsA[1], roomsB[1]) << "the clients went on in different rooms";
  EXPECT_NE(roomsA[0], roomsA[1]) << "the table did not move";
  for (size_t i : {a, b})
    for (const auto& line : GameLines(*clients_[i]))
      EXPECT_EQ(line.seats, 3) << "client " << i << " game " << line.game;
}

}  // namespace
}  // namespace ruvo::e2e
