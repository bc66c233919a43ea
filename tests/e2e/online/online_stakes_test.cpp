// Stakes across real processes: two headless clients play one game at a random table of ruvo-server, and
// the backend's balances of both guests have moved by exactly the stake (both) and the winnings (the
// winner), the same figures the clients show.
#include "online_coins.h"
#include "online_table_fixture.h"

namespace ruvo::e2e {
namespace {

using std::chrono::seconds;

TEST_F(OnlinePlayTest, BackendBalancesMoveByExactlyTheStakeAndTheWinnings) {
  StartServer();
  std::vector<std::filesystem::path> prefs;
  std::vector<size_t> all;
  for (int i = 0; i < 2; ++i) {
    prefs.push_back(dir_ / ("prefs" + std::to_string(i) + ".json"));
    auto args = Random(2, 1);
    args.insert(args.end(), {"--prefs", prefs.back().string()});
    all.push_back(AddClient(args, 11 + i));
  }
  ExpectAllFinish(all, 1, seconds(180));
  ExpectSameHash(all, 1);

  constexpr int kStartingCoins = 1000;  // a new account's balance (backend.starting_coins)
  int winners = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const auto shown = CoinsAfter(*clients_[all[i]], 1);
    ASSERT_TRUE(shown) << "no coins line";
    ASSERT_GT(shown->stake, 0);
    // The client left right after its result; what it had sent was answered before it ended.
    const auto balance = BackendBalance(server_->Port(), prefs[i]);
    ASSERT_TRUE(balance) << "no backend balance for the client's guest";
    EXPECT_EQ(*balance, shown->total) << "the backend and the client disagree";
    const int lost = kStartingCoins - shown->stake, won = lost + 2 * shown->stake;
    EXPECT_TRUE(*balance == lost || *balance == won) << "balance " << *balance << ", stake " << shown->stake;
    winners += *balance == won;
  }
  EXPECT_EQ(winners, 1);
}

}  // namespace
}  // namespace ruvo::e2e
