/*
 * Adapts the ticket authority to the backend's issue and verify hooks, converting Unix
 * milliseconds to its clock and reading the time afresh on each call.
 */
#include "services/backend/ticket_hooks.h"

namespace ruvo::backend {

TicketHooks TicketHooksFor(const services::TicketAuthority& authority, std::function<int64_t()> unixMs) {
  auto at = [](int64_t ms) { return services::Clock::time_point(std::chrono::milliseconds(ms)); };
  TicketHooks hooks;
  hooks.issue = [&authority, unixMs, at](const std::string& playerId, int64_t expiresUnixMs) {
    const int64_t now = unixMs();
    // The lifetime is cut to whole seconds: 90,999 ms left gives 90 s.
    return authority.Issue(playerId, std::chrono::seconds((expiresUnixMs - now) / 1000), at(now));
  };
  hooks.verify = [&authority, unixMs, at](const std::string& ticket) -> std::optional<std::string> {
    auto check = authority.Verify(ticket, at(unixMs()));
    if (!check.Ok()) return std::nullopt;
    return check.claims.playerId;
  };
  return hooks;
}

}  // namespace ruvo::backend
