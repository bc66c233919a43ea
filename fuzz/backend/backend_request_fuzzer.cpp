// Request bodies of every backend operation, with a valid ticket so the operations' own parsing runs.
// The first byte picks the operation. Every answer must be a JSON object, an error with the documented
// body or a success.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "services/auth/ticket.h"
#include "services/backend/backend_service.h"
#include "services/backend/ticket_hooks.h"
#include "services/storage/sqlite_store.h"

namespace {

using namespace ruvo;

const char* const kOperations[] = {
    "login",           "display-name/update", "avatar-url/update", "player-data/update",
    "player-data/get", "account-info/get",    "statistics/get",    "title-data/get",
    "news/get",        "leaderboard/get",     "friends/get",       "friends/add",
    "currency/add",    "currency/subtract",   "no-such-operation"};

struct Harness {
  services::TicketAuthority authority =
      *services::TicketAuthority::FromSecret("fuzz-secret-0123456789abcdef");
  std::unique_ptr<backend::BackendService> service;
  std::string ticket;

  Harness() {
    storage::SqliteOptions storeOptions;
    storeOptions.path = ":memory:";
    storeOptions.busyTimeoutMs = 100;
    storeOptions.fullSync = false;
    auto store = std::make_shared<storage::SqliteStore>(storeOptions);
    backend::BackendOptions options;
    options.dataDir = "/nonexistent-ruvo-fuzz";  // no title files: empty title data
    options.rateLimit = {1e12, 1e12};
    auto clock = backend::BackendClock::System();
    service = std::make_unique<backend::BackendService>(
        store, backend::TicketHooksFor(authority, clock.unixMs), options, clock);
    auto login =
        nlohmann::json::parse(service->Handle({"login", R"({"customId":"fuzz-player"})", "", ""}).body);
    ticket = login["sessionTicket"];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  if (size == 0) return 0;
  const char* operation = kOperations[data[0] % std::size(kOperations)];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  auto reply = harness.service->Handle({operation, body, harness.ticket, ""});
  auto parsed = nlohmann::json::parse(reply.body, nullptr, false);
  if (!parsed.is_object()) std::abort();
  if (reply.status != 200 &&
      (!parsed.contains("code") || !parsed.contains("error") || !parsed.contains("errorMessage")))
    std::abort();
  return 0;
}
