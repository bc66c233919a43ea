// The chat service and the game backend as one unit that mounts on a ruvo-server port: used by the
// ruvo-server program and by the game client's embedded server alike.
//
// Configuration (the "store", "backend" and "chat" fields of the server's JSON file; every field optional):
//   "store": "sqlite" (default: backend.db in the data directory) or "postgresql://USER@HOST:PORT/DB"
//   "backend": {"rate_limit": {"burst": 60, "per_second": 20}, "starting_coins": 1000,
//               "store_connections": 16 (PostgreSQL connections of this node),
//               "wheel_free_spin_wait_ms": 21600000 (between two free spins of the reward wheel),
//               "full_sync": true, "title_check_ms": 1000,
//               "ticket_hours": 24 (how long a login's session ticket lasts), "wal_limit_mb": 64,
//               "busy_timeout_ms": 5000, "limits": {"max_value_bytes": 32768, "max_keys_per_player": 32,
//               "max_coins_per_add": 2000,
//                          "coins_per_hour": 200000, "max_balance": 2147483647, "max_counter": 2147483647,
//                          "counter_step": 30, "counter_seconds_per_step": 20}}
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "services/auth/ticket.h"
#include "services/backend/backend_service.h"
#include "services/chat/chat_hub.h"
#include "services/server/server.h"

namespace ruvo::embedded {

class PlatformServices {
 public:
  // Opens the store (`dataDir`/backend.db, or the configured PostgreSQL database) and seeds the title data
  // files when they are missing. Throws std::runtime_error (with the reason) when the data directory or the
  // database cannot be used.
  // `clock` is the backend's wall clock; only tests pass another (there is no option that sets it).
  PlatformServices(const std::filesystem::path& dataDir, const nlohmann::json& config,
                   const services::TicketAuthority& authority,
                   backend::BackendClock clock = backend::BackendClock::System());

  // Registers "/api/...", the avatar pictures ("/avatars/...") and the "/chat" endpoint. Before
  // server.Start(); the services must outlive Stop().
  void Mount(services::Server& server);

  backend::BackendService& Backend() { return *backend_; }
  chat::ChatHub& Chat() { return *chat_; }

 private:
  const services::TicketAuthority& authority_;
  std::filesystem::path dataDir_;
  std::shared_ptr<storage::Store> store_;
  std::unique_ptr<backend::BackendService> backend_;
  std::unique_ptr<chat::ChatHub> chat_;
};

}  // namespace ruvo::embedded
