// Stakes across real processes: two headless clients play one game at a random table of ruvo-server, and
// the backend's balances of both guests have moved by exactly the stake (both) and the winnings (the
// winner), the same figures the clients show.
#include "../backend_crash/server_process.h"
#include "online_table_fixture.h"

namespace ruvo::e2e {
namespace {

using std::chrono::seconds;

struct Coins {
  int total = -1, stake = -1;
};

// The client's `coins C after game G, stake S` line for `game`.
std::optional<Coins> CoinsAfter(const Child& client, int game) {
  const std::regex re(R"(^coins (-?\d+) after game (\d+), stake (\d+)$)");
  for (const auto& line : client.Lines()) {
    std::smatch m;
    if (std::regex_match(line, m, re) && std::stoi(m[2]) == game)
      return Coins{std::stoi(m[1]), std::stoi(m[3])};
  }
  return std::nullopt;
}

// The backend's "CN" balance of the guest whose custom id the client kept in its preferences file.
std::optional<int> BackendBalance(uint16_t port, const std::filesystem::path& prefsFile) {
  std::ifstream in(prefsFile);
  const auto prefs = nlohmann::json::parse(in, nullptr, false);
  if (!prefs.is_object()) return std::nullopt;
  const auto id = prefs.value("/strings/guestCustomID"_json_pointer, nlohmann::json());
  const std::string customId = id.is_string() ? id.get<std::string>() : "";
  if (customId.empty()) return std::nullopt;
  HttpSession http(port);
  const auto [status, answer] = http.Post("/api/login", {{"customId", customId}, {"createAccount", false}});
  if (status != 200 || !answer.is_object()) return std::nullopt;
  const auto balance = answer.value("/payload/currency/CN"_json_pointer, nlohmann::json());
  if (!balance.is_number_integer()) return std::nullopt;
  return balance.get<int>();
}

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
