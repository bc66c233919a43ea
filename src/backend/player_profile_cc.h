// The profile record a player publishes in a room ("ppCc"): name, backend id, avatar, coins, stake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/json.h"

namespace ruvo {

class PlayerProfileCC {
 public:
  PlayerProfileCC() = default;
  PlayerProfileCC(std::string playerName, std::string backendID, int avatarID, int totalCoins, int betAmount)
      : _playerName(std::move(playerName)),
        _backendID(std::move(backendID)),
        _avatarID(avatarID),
        _totalCoins(totalCoins),
        _betAmount(betAmount) {}

  const std::string& playerName() const { return _playerName; }
  const std::string& backendID() const { return _backendID; }
  int avatarID() const { return _avatarID; }
  int totalCoins() const { return _totalCoins; }
  int betAmount() const { return _betAmount; }

  void UpdatePlayerName(std::string name) { _playerName = std::move(name); }
  void UpdateTotalCoins(int coins) { _totalCoins = coins; }
  void UpdateBackendID(std::string id) { _backendID = std::move(id); }
  void UpdateGuestAvatarID(int id) { _avatarID = id; }

  // The five fields in order, as a JSON array; decoding never throws and rejects any other shape.
  nlohmann::json toJson() const;
  static std::optional<PlayerProfileCC> fromJson(const nlohmann::json& j);
  friend bool operator==(const PlayerProfileCC&, const PlayerProfileCC&) = default;

 private:
  std::string _playerName;
  std::string _backendID;
  int _avatarID = 0;
  int _totalCoins = 0;
  int _betAmount = 0;
};

}  // namespace ruvo
