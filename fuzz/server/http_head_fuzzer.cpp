// HTTP request heads as ruvo-server's connections receive them: the bytes go through the same parser, in
// pieces as a slow peer would send them, and a head that parses goes the server's way: its route is
// looked up (exact, prefix, unknown paths, wrong methods), the route's head check decides about the body,
// and the handler runs. Nothing may crash or hang, and every answer must be a whole response.
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <variant>

#include "services/server/http_router.h"

namespace {

using namespace ruvo::services;

const HttpRouter& Router() {
  static const HttpRouter router = [] {
    HttpRouter r;
    auto echo = [](const HttpRequest& request, const HttpContext&) {
      // What handlers read from a head: the target's path, fields, keep-alive.
      std::string body(TargetPath(StdView(request.target())));
      body += StdView(request[http::field::authorization]);
      return MakeResponse(request, http::status::ok, body, "text/plain");
    };
    // Like the backend's: a ticket is needed, and the body limit depends on the operation.
    auto checkHead = [](const HttpRequest& head) {
      BodyAdmission admission;
      if (head[http::field::authorization].empty()) {
        admission.refusal = MakeJsonError(head, http::status::unauthorized, "no ticket");
      } else {
        admission.maxBodyBytes = TargetPath(StdView(head.target())).size() * 100;
      }
      return admission;
    };
    r.Add(http::verb::get, "/healthz", echo);
    r.AddPrefix(http::verb::post, "/api/", echo, checkHead);
    r.AddPrefix(http::verb::get, "/api/admin/", [](const HttpRequest&, const HttpContext&) -> HttpResponse {
      throw std::runtime_error("a handler that fails");
    });
    return r;
  }();
  return router;
}

int CheckResponse(const HttpResponse& response) {
  const int status = static_cast<int>(response.result_int());
  if (status < 200 || status > 599) std::abort();
  if (response.payload_size() && *response.payload_size() != response.body().size()) std::abort();
  return 0;
}

// Feeds `input` as it arrives over a connection: `step` more bytes each time, the unparsed rest kept, as the
// server's read loop does. True when a whole head was parsed.
bool ParseHead(std::string_view input, size_t step, http::request_parser<http::string_body>& parser) {
  size_t parsed = 0;
  for (size_t arrived = std::min(step, input.size());; arrived = std::min(arrived + step, input.size())) {
    boost::beast::error_code ec;
    while (!parser.is_header_done() && parsed < arrived) {
      const size_t used = parser.put(boost::asio::buffer(input.data() + parsed, arrived - parsed), ec);
      parsed += used;
      if (ec || used == 0) break;
    }
    if (parser.is_header_done()) return true;
    if (ec && ec != http::error::need_more) return false;
    if (arrived == input.size()) return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte picks how the bytes arrive: all at once, or in small pieces.
  const size_t step = data[0] % 2 == 0 ? size : 1 + data[0] % 13;
  http::request_parser<http::string_body> parser;
  // As the server reads a head: no body limit yet (the route sets it), the parser's own limit on the head.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  if (!ParseHead(input.substr(1), step, parser)) return 0;
  const HttpRequest& request = parser.get();
  (void)boost::beast::websocket::is_upgrade(request);
  (void)DeclaredBodyBytes(request);
  auto match = Router().Match(request);
  if (auto* answer = std::get_if<HttpResponse>(&match)) return CheckResponse(*answer);
  const HttpRoute& route = *std::get<const HttpRoute*>(match);
  if (route.checkHead) {
    BodyAdmission admission = route.checkHead(request);
    if (admission.refusal) return CheckResponse(*admission.refusal);
  }
  return CheckResponse(Router().Invoke(route, request, HttpContext{"203.0.113.1:1", 1}));
}
