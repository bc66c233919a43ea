// The coins of a headless client's guest, as the client showed them and as the backend holds them.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "../backend_crash/server_process.h"
#include "online_processes.h"

namespace ruvo::e2e {

struct Coins {
  int total = -1, stake = -1;
};

// The client's `coins C after game G, stake S` line for `game`.
inline std::optional<Coins> CoinsAfter(const Child& client, int game) {
  const std::regex re(R"(^coins (-?\d+) after game (\d+), stake (\d+)$)");
  for (const auto& line : client.Lines()) {
    std::smatch m;
    if (std::regex_match(line, m, re) && std::stoi(m[2]) == game)
      return Coins{std::stoi(m[1]), std::stoi(m[3])};
  }
  return std::nullopt;
}

// The backend's "CN" balance, asked through the server at `port`, of the guest whose custom id the client
// kept in its preferences file.
inline std::optional<int> BackendBalance(uint16_t port, const std::filesystem::path& prefsFile) {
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

}  // namespace ruvo::e2e
