#include "services/backend/backend_routes.h"

#include <chrono>
#include <optional>

#include "services/metrics/metrics.h"

namespace ruvo::backend {
namespace http = services::http;

namespace {

std::string TicketOf(const services::HttpRequest& request) {
  if (auto it = request.find(http::field::authorization); it != request.end()) {
    std::string_view value = services::StdView(it->value());
    constexpr std::string_view kBearer = "Bearer ";
    if (value.substr(0, kBearer.size()) == kBearer) return std::string(value.substr(kBearer.size()));
  }
  if (auto it = request.find("X-Ruvo-Ticket"); it != request.end())
    return std::string(services::StdView(it->value()));
  return {};
}

std::string OperationOf(const services::HttpRequest& request) {
  const std::string_view path = services::TargetPath(services::StdView(request.target()));
  return std::string(path.substr(std::string_view(kApiPrefix).size()));
}

std::string HeaderOf(const services::HttpRequest& request, std::string_view name) {
  auto it = request.find(services::BeastView(name));
  return it == request.end() ? std::string() : std::string(services::StdView(it->value()));
}

services::HttpResponse ToHttp(const services::HttpRequest& request, BackendResponse reply) {
  auto response =
      services::MakeResponse(request, static_cast<http::status>(reply.status), std::move(reply.body));
  if (reply.replayed) response.set(kReplayedHeader, "true");
  if (reply.retryAfterSeconds > 0)
    response.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
  response.set(http::field::cache_control, "no-store");
  return response;
}

// One answered request in the process's metrics. Only known operations get series of their own: a client
// cannot make the server keep new ones.
void Count(const BackendService& service, const std::string& operation, int status,
           std::optional<std::chrono::steady_clock::duration> took = std::nullopt) {
  auto& registry = metrics::Registry::Global();
  const std::string name = service.Knows(operation) ? operation : "unknown";
  registry
      .CounterOf("ruvo_backend_requests_total", "Backend requests by operation and answer status",
                 {{"operation", name}, {"status", std::to_string(status)}})
      .Add();
  if (took) {
    registry
        .HistogramOf("ruvo_backend_request_seconds",
                     "Time the backend took to answer a request whose body it read, by operation",
                     {{"operation", name}})
        .Observe(*took);
  }
}

}  // namespace

void MountBackend(services::HttpRouter& router, BackendService& service) {
  router.AddPrefix(
      http::verb::post, kApiPrefix,
      [&service](const services::HttpRequest& request, const services::HttpContext&) {
        const auto started = std::chrono::steady_clock::now();
        const std::string operation = OperationOf(request);
        BackendResponse reply = service.Handle(
            {operation, request.body(), TicketOf(request), HeaderOf(request, kIdempotencyKeyHeader)});
        Count(service, operation, reply.status, std::chrono::steady_clock::now() - started);
        return ToHttp(request, std::move(reply));
      },
      // The ticket and the size are checked on the head: a caller without a ticket cannot make the server
      // read, let alone hold, a body.
      [&service](const services::HttpRequest& head) {
        const std::string operation = OperationOf(head);
        services::BodyAdmission admission;
        if (auto refusal = service.Admit(operation, TicketOf(head), services::DeclaredBodyBytes(head))) {
          Count(service, operation, refusal->status);
          admission.refusal = ToHttp(head, std::move(*refusal));
        } else {
          admission.maxBodyBytes = service.MaxBodyBytes(operation);
        }
        return admission;
      },
      // The store may wait (for its fsync, a lock, a disk): the I/O threads do not wait with it.
      services::HandlerThread::kBlocking);
  // Other methods get the documented error body rather than the router's plain 405.
  for (http::verb method : {http::verb::get, http::verb::put, http::verb::delete_, http::verb::patch}) {
    router.AddPrefix(
        method, kApiPrefix, [](const services::HttpRequest& request, const services::HttpContext&) {
          auto response =
              services::MakeResponse(request, http::status::method_not_allowed,
                                     ErrorBody({ErrorCode::kMethodNotAllowed,
                                                "every backend operation is a POST with a JSON body"}));
          response.set(http::field::allow, "POST");
          return response;
        });
  }
}

}  // namespace ruvo::backend
