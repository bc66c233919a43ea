/*
 * Builds the game backend and the chat hub from one JSON configuration and puts their routes on a
 * server's port. The constructor seeds the data files, opens the SQLite or PostgreSQL store behind
 * a metering wrapper, turns configuration fields into backend options, and only then creates the
 * backend on that store. Mount passes these same objects to the server, so they have to stay alive
 * while it serves. Settings read through Value are strict: a missing key takes its default, a key
 * of the wrong type ends construction with an exception.
 */
#include "services/embedded/platform_services.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/wire/chat_protocol.h"
#include "services/backend/avatar_pictures.h"
#include "services/backend/backend_routes.h"
#include "services/backend/house_ads.h"
#include "services/backend/ticket_hooks.h"
#include "services/chat/chat_endpoint.h"
#include "services/storage/metered_store.h"
#include "services/storage/postgres_store.h"
#include "services/storage/sqlite_store.h"

namespace ruvo::embedded {
using nlohmann::json;

namespace {

template <typename T>
T Value(const json& object, const char* key, T fallback) {
  // On a JSON value that is not an object, find gives end(), so such a section yields the
  // fallbacks instead of an error.
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->get<bool>();
  } else {
    // Integers and floats both pass and get<T> converts, so 2.9 read as an int becomes 2. A quoted
    // "2" or a null falls through to the throw.
    if (it->is_number()) return it->get<T>();
  }
  throw std::runtime_error(std::string("configuration: \"") + key + "\" has the wrong type");
}

// "store" empty or "sqlite": the SQLite file in the data directory; a postgresql:// URI: that database.
std::shared_ptr<storage::Store> OpenStore(const std::filesystem::path& dataDir, const std::string& store,
                                          const json& backendConfig) {
  // rfind with position 0 can only match at the start, which makes it a prefix test.
  const bool postgres = store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0;
  // Refused before anything is opened, so a misspelt store name cannot end up as a fresh SQLite
  // file.
  if (!store.empty() && store != "sqlite" && !postgres)
    throw std::runtime_error("the store must be \"sqlite\" or a postgresql:// URI");
  // Only StoreUnavailable is reworded below; a wrong type reported by Value leaves with its own
  // message.
  try {
    if (postgres) {
      storage::PostgresOptions options;
      options.url = store;
      options.connections = Value<int>(backendConfig, "store_connections", options.connections);
      auto opened = std::make_shared<storage::PostgresStore>(options);
      // The URI can carry a password, so the log gets the redacted form.
      spdlog::info("backend store: PostgreSQL at {}", storage::RedactedStoreUrl(store));
      return opened;
    }
    storage::SqliteOptions options;
    options.path = (dataDir / "backend.db").string();
    options.fullSync = Value(backendConfig, "full_sync", true);
    options.busyTimeoutMs = Value<int>(backendConfig, "busy_timeout_ms", 5000);
    // Shifting by 20 turns megabytes into bytes: 64 becomes 67108864.
    options.walLimitBytes = Value<int64_t>(backendConfig, "wal_limit_mb", 64) << 20;
    return std::make_shared<storage::SqliteStore>(options);
  } catch (const storage::StoreUnavailable& e) {
    // libpq's messages name the host and database, never the password.
    throw std::runtime_error(std::string("cannot open the backend database: ") + e.what());
  }
}

}  // namespace

// `authority` is kept by reference and has to outlive this object.
PlatformServices::PlatformServices(const std::filesystem::path& dataDir, const json& config,
                                   const services::TicketAuthority& authority, backend::BackendClock clock)
    : authority_(authority), dataDir_(dataDir) {
  const json backendConfig = config.value("backend", json::object());
  const json rate = backendConfig.value("rate_limit", json::object());

  backend::TitleContent::SeedDefaults(dataDir, clock.unixMs());
  backend::SeedHouseAds(dataDir);
  store_ = std::make_shared<storage::MeteredStore>(
      OpenStore(dataDir, config.value("store", std::string()), backendConfig));
  backend::BackendOptions options;
  options.dataDir = dataDir;
  options.rateLimit = {Value(rate, "burst", 60.0), Value(rate, "per_second", 20.0)};
  options.startingBalances = {{"CN", Value<int64_t>(backendConfig, "starting_coins", 1000)}};
  options.titleCheckIntervalMs = Value<int64_t>(backendConfig, "title_check_ms", 1000);
  // A negative wait from the configuration becomes 0.
  options.wheelFreeSpinWaitMs = std::max<int64_t>(
      0, Value<int64_t>(backendConfig, "wheel_free_spin_wait_ms", options.wheelFreeSpinWaitMs));
  // Hours to milliseconds, computed in 64 bits: 24 gives 86400000.
  options.ticketLifetimeMs = Value<int64_t>(backendConfig, "ticket_hours", 24) * 3600 * 1000;
  const json limitsConfig = backendConfig.value("limits", json::object());
  backend::PlayerLimits& limits = options.limits;
  limits.maxValueBytes = Value<size_t>(limitsConfig, "max_value_bytes", limits.maxValueBytes);
  limits.maxKeysPerPlayer = Value<size_t>(limitsConfig, "max_keys_per_player", limits.maxKeysPerPlayer);
  limits.maxCoinsPerAdd = Value<int64_t>(limitsConfig, "max_coins_per_add", limits.maxCoinsPerAdd);
  const double coinsPerHour = Value<double>(limitsConfig, "coins_per_hour", limits.coinsPerHour.burst);
  // The hourly amount is the burst, and the same amount spread over 3600 seconds is the rate:
  // 200000 gives about 55.6 coins a second.
  limits.coinsPerHour = {coinsPerHour, coinsPerHour / 3600.0};
  limits.maxBalance = Value<int64_t>(limitsConfig, "max_balance", limits.maxBalance);
  limits.maxCounter = Value<int64_t>(limitsConfig, "max_counter", limits.maxCounter);
  const double step = Value<double>(limitsConfig, "counter_step", limits.counterGrowth.burst);
  const double secondsPerStep = Value<double>(limitsConfig, "counter_seconds_per_step", 20.0);
  // The configuration gives seconds per step, the limit wants steps per second: 20 becomes 0.05.
  // Zero or less gives a rate of 0 and avoids the division.
  limits.counterGrowth = {step, secondsPerStep > 0 ? 1.0 / secondsPerStep : 0.0};
  // "ads": {"<placement>": {"reward": coins, "min_seconds": s}} replaces the rewarded placements. The
  // wheel's placement stays, with its default seconds unless configured: the game offers its video
  // whenever a video is ready, and a view of it pays a spin, never coins.
  if (const json ads = backendConfig.value("ads", json::object()); ads.is_object() && !ads.empty()) {
    // A copy, because clear() below destroys the entry in the map.
    const backend::AdPlacement wheel = options.adPlacements[std::string(wire::kWheelVideoPlacement)];
    options.adPlacements.clear();
    for (const auto& [name, placement] : ads.items()) {
      options.adPlacements[name] = {Value<int64_t>(placement, "reward", 50),
                                    Value<int64_t>(placement, "min_seconds", 15)};
    }
    // try_emplace leaves a configured wheel entry alone and restores the saved one only when the
    // configuration did not name it.
    options.adPlacements.try_emplace(std::string(wire::kWheelVideoPlacement), wheel);
  }
  // The ticket hooks and the backend share one clock, so a test clock moves both together.
  backend_ = std::make_unique<backend::BackendService>(
      store_, backend::TicketHooksFor(authority, clock.unixMs), options, clock);
  chat_ = std::make_unique<chat::ChatHub>();
}

void PlatformServices::Mount(services::Server& server) {
  backend::MountBackend(server.Http(), *backend_);
  backend::MountAvatarPictures(server.Http(), dataDir_);
  backend::MountHouseAds(server.Http(), dataDir_);
  server.AddWebSocket(wire::chat::kPath, chat::MakeChatEndpoint(*chat_, authority_));
}

}  // namespace ruvo::embedded
