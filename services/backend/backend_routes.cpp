#include "services/backend/backend_routes.h"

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

}  // namespace

void MountBackend(services::HttpRouter& router, BackendService& service) {
  router.AddPrefix(
      http::verb::post, kApiPrefix,
      [&service](const services::HttpRequest& request, const services::HttpContext&) {
        return ToHttp(request, service.Handle({OperationOf(request), request.body(), TicketOf(request),
                                               HeaderOf(request, kIdempotencyKeyHeader)}));
      },
      // The ticket and the size are checked on the head: a caller without a ticket cannot make the server
      // read, let alone hold, a body.
      [&service](const services::HttpRequest& head) {
        const std::string operation = OperationOf(head);
        services::BodyAdmission admission;
        if (auto refusal = service.Admit(operation, TicketOf(head), services::DeclaredBodyBytes(head))) {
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
