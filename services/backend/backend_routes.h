// The backend's HTTP face: POST /api/<operation> with a JSON body and the session ticket in
// "Authorization: Bearer <ticket>" (or "X-Ruvo-Ticket"). docs/backend-api.md lists the operations.
#pragma once

#include "services/backend/backend_service.h"
#include "services/server/http_router.h"

namespace ruvo::backend {

inline constexpr const char* kApiPrefix = "/api/";
// A write's idempotency key (docs/backend-api.md), and the header that marks the answer of a repeat.
inline constexpr const char* kIdempotencyKeyHeader = "Idempotency-Key";
inline constexpr const char* kReplayedHeader = "Idempotent-Replayed";

// `service` must outlive the server's Stop().
void MountBackend(services::HttpRouter& router, BackendService& service);

}  // namespace ruvo::backend
