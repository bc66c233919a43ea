// Online tables under faults, across real processes: players killed, paused, restarted, the server
// restarted, a forged move. Every test ends with all remaining clients on the same table.
#include <signal.h>

#include "online_table_fixture.h"

namespace ruvo::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Member {
  size_t client = 0;
  std::string room;
  int actor = 0;
  bool host = false;
};

class OnlineFaultTest : public OnlinePlayTest {
 protected:
  // Starts `count` traced clients of one random room, each with a preferences file of its own (as a
  // player's device has), and waits until each has joined it.
  // The seeds make games that are short whichever client hosts (the deal follows the host's seed, the
  // play every client's): with 41 and 42 a two-seat game took 11 turns or 116, as the host happened to be.
  std::vector<Member> StartTable(int count, double scale = kScale,
                                 const std::vector<std::string>& extra = {}) {
    const int firstSeed = count == 2 ? 11 : 41;
    std::vector<Member> members;
    for (int i = 0; i < count; ++i) {
      auto args = Random(count, 1);
      args.insert(args.end(), {"--prefs", PrefsOf(clients_.size())});
      args.insert(args.end(), extra.begin(), extra.end());
      members.emplace_back().client = AddClient(args, firstSeed + i, scale);
    }
    for (auto& m : members) {
      auto joined =
          clients_[m.client]->WaitForLine(R"(^joined room (\S+) as actor (\d+), (host|guest)$)", kLong);
      EXPECT_TRUE(joined) << "client " << m.client << " joined no room";
      if (!joined) continue;
      m.room = (*joined)[1];
      m.actor = std::stoi((*joined)[2]);
      m.host = (*joined)[3] == "host";
    }
    return members;
  }
  std::string PrefsOf(size_t client) const {
    return (dir_ / ("prefs" + std::to_string(client) + ".json")).string();
  }
  static Member Pick(const std::vector<Member>& members, bool host) {
    for (const auto& m : members)
      if (m.host == host) return m;
    return members.front();
  }
  static std::vector<size_t> Others(const std::vector<Member>& members, const Member& left) {
    std::vector<size_t> out;
    for (const auto& m : members)
      if (m.client != left.client) out.push_back(m.client);
    return out;
  }
};

TEST_F(OnlineFaultTest, GuestKilledDuringItsTurnBecomesAComputerSeatEverywhere) {
  StartServer(3000);
  const auto members = StartTable(3);
  const Member guest = Pick(members, false);
  ASSERT_FALSE(guest.host);
  ASSERT_TRUE(clients_[guest.client]->WaitForLine("^my turn$", kLong));
  clients_[guest.client]->Kill(SIGKILL);
  const auto rest = Others(members, guest);
  ExpectAllFinish(rest, 1, seconds(180));
  ExpectSameHash(rest, 1, false);
  for (size_t c : rest)
    EXPECT_TRUE(clients_[c]->WaitForLine("^seat " + std::to_string(guest.actor) + " computer-played$",
                                         milliseconds(1)))
        << "client " << c;
}

TEST_F(OnlineFaultTest, HostKilledDuringTheDealTheNewHostStartsTheGame) {
  StartServer(3000);
  const auto members = StartTable(3);
  const Member host = Pick(members, true);
  ASSERT_TRUE(host.host);
  ASSERT_TRUE(clients_[host.client]->WaitForLine("^dealing$", kLong));
  clients_[host.client]->Kill(SIGKILL);
  const auto rest = Others(members, host);
  ExpectAllFinish(rest, 1, seconds(180));
  ExpectSameHash(rest, 1, false);
  int hosts = 0;
  for (size_t c : rest)
    hosts += clients_[c]->WaitForLine("^host$", milliseconds(1)) ? 1 : 0;
  EXPECT_EQ(hosts, 1) << "not one client took the host role over";
}

TEST_F(OnlineFaultTest, HostKilledRightAfterATurnEndedTheNewHostNamesTheNextPlayer) {
  StartServer(3000);
  const auto members = StartTable(3);
  const Member host = Pick(members, true);
  ASSERT_TRUE(host.host);
  // A turn of the running game ends: the host has yet to name the next player.
  ASSERT_TRUE(clients_[host.client]->WaitForLine("^my turn$", kLong));
  const size_t from = clients_[host.client]->LineCount();
  ASSERT_TRUE(clients_[host.client]->WaitForLine("^turn ended$", kLong, from));
  clients_[host.client]->Kill(SIGKILL);
  const auto rest = Others(members, host);
  ExpectAllFinish(rest, 1, seconds(180));
  ExpectSameHash(rest, 1, false);
}

// The pauses run the clients' clocks only twice as fast: a pause is measured on the wall clock, and the
// others' turn timer must not run out during the short one.
TEST_F(OnlineFaultTest, LongPauseDuringOwnTurnCatchesUpWithTheRunningTable) {
  StartServer();
  const auto members = StartTable(2, 2);
  const Member paused = Pick(members, false);
  ASSERT_TRUE(clients_[paused.client]->WaitForLine("^my turn$", kLong));
  clients_[paused.client]->Signal(SIGUSR1);
  ASSERT_TRUE(clients_[paused.client]->WaitForLine("^background$", seconds(10)));
  const auto resumeAt = Clock::now() + seconds(25);
  // Meanwhile the other client times the paused turn out and plays on: its own turn comes.
  const Member other = Pick(members, true);
  EXPECT_TRUE(
      clients_[other.client]->WaitForLine("^my turn$", seconds(25), clients_[other.client]->LineCount()))
      << "the paused turn was not timed out";
  std::this_thread::sleep_until(resumeAt);
  const size_t from = clients_[paused.client]->LineCount();
  clients_[paused.client]->Signal(SIGUSR2);
  EXPECT_TRUE(clients_[paused.client]->WaitForLine("^rejoin notification$", seconds(30), from));
  EXPECT_TRUE(clients_[paused.client]->WaitForLine("^snapshot applied$", seconds(60), from));
  std::vector<size_t> all = {members[0].client, members[1].client};
  ExpectAllFinish(all, 1, seconds(300));
  ExpectSameHash(all, 1, false);
}

TEST_F(OnlineFaultTest, ShortPauseCarriesOnWithoutASnapshot) {
  StartServer();
  const auto members = StartTable(2, 2);
  const Member paused = Pick(members, false);
  ASSERT_TRUE(clients_[paused.client]->WaitForLine("^my turn$", kLong));
  clients_[paused.client]->Signal(SIGUSR1);
  ASSERT_TRUE(clients_[paused.client]->WaitForLine("^background$", seconds(10)));
  std::this_thread::sleep_for(seconds(5));
  const size_t from = clients_[paused.client]->LineCount();
  clients_[paused.client]->Signal(SIGUSR2);
  std::vector<size_t> all = {members[0].client, members[1].client};
  ExpectAllFinish(all, 1, seconds(300));
  ExpectSameHash(all, 1);
  EXPECT_FALSE(clients_[paused.client]->WaitForLine("^snapshot applied$", milliseconds(1), from));
}

// The killed guest's preferences keep the room it sat in; started again on them, it is the same player.
TEST_F(OnlineFaultTest, ClientKilledAndRestartedWithinThePlayerTimeToLiveKeepsItsSeat) {
  StartServer(20000);
  const auto members = StartTable(3);
  const Member guest = Pick(members, false);
  ASSERT_TRUE(clients_[guest.client]->WaitForLine("^my turn$", kLong));
  const size_t from = clients_[guest.client]->LineCount();
  ASSERT_TRUE(clients_[guest.client]->WaitForLine("^turn ended$", kLong, from));
  clients_[guest.client]->Kill(SIGKILL);
  auto args = Random(3, 1);
  args.insert(args.end(), {"--prefs", PrefsOf(guest.client)});
  const size_t restarted = AddClient(args, 99);
  auto rejoined = clients_[restarted]->WaitForLine(R"(^rejoined room (\S+) as actor (\d+))", seconds(20));
  ASSERT_TRUE(rejoined) << "the restarted client did not take its seat back";
  EXPECT_EQ((*rejoined)[1], guest.room);
  EXPECT_EQ(std::stoi((*rejoined)[2]), guest.actor);
  std::vector<size_t> table = Others(members, guest);
  table.push_back(restarted);
  ExpectAllFinish(table, 1, seconds(180));
  ExpectSameHash(table, 1, false);
}

TEST_F(OnlineFaultTest, ServerRestartedMidGameSendsEveryClientBackToTheTitle) {
  StartServer();
  const auto members = StartTable(2);
  for (const auto& m : members)
    ASSERT_TRUE(clients_[m.client]->WaitForLine("^turn ended$", kLong));
  ASSERT_TRUE(server_->Restart());
  for (const auto& m : members) {
    auto status = clients_[m.client]->Wait(seconds(60));
    ASSERT_TRUE(status.has_value()) << "client " << m.client << " hangs after the server restart";
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(clients_[m.client]->WaitForLine("^connection lost: ", milliseconds(1)))
        << "client " << m.client;
    EXPECT_TRUE(clients_[m.client]->WaitForLine("^back at the title", milliseconds(1)))
        << "client " << m.client;
    EXPECT_TRUE(clients_[m.client]->WaitForLine("^1 games, 1 failed$", milliseconds(1)))
        << "client " << m.client;
  }
}

}  // namespace
}  // namespace ruvo::e2e
