// HTTP routes of ruvo-server. A service registers its handlers before the server starts:
//
//   server.Http().Add(http::verb::get, "/healthz", [](const HttpRequest&, const HttpContext&) {...});
//   server.Http().AddPrefix(http::verb::post, "/api/", handler);   // every path below /api/
//
// Handlers run on an I/O thread (several may run at once, one per connection), must be thread-safe and
// return the whole response. A handler that may block (on storage) is added with HandlerThread::kBlocking:
// it runs on the server's pool of blocking threads instead, and its response is written from the
// connection's I/O thread. A handler that throws gets a 500 and one error log line; the server keeps
// running. Paths are matched without the query string; an exact route wins over a prefix, a longer
// prefix over a shorter one. Unknown paths answer 404, a known path with another method 405.
//
// The server reads a request's head first and looks up its route before any of the body: an unknown path,
// a refused head (HeadCheck) or a declared body above the route's limit is answered without reading the
// body at all, so a client that may not send it costs no memory for it.
#pragma once

#include <boost/beast/http.hpp>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ruvo::services {

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

struct HttpContext {
  std::string remoteAddress;  // "ip:port" of the peer, for logs and rate limits
  uint64_t connectionId = 0;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&, const HttpContext&)>;

// What a route decides from a request head (method, target, header fields; no body yet).
struct BodyAdmission {
  std::optional<HttpResponse> refusal;  // set: answer this, and never read the body
  size_t maxBodyBytes = 0;              // otherwise the largest body admitted; 0: the server's default
};
using HeadCheck = std::function<BodyAdmission(const HttpRequest& head)>;

enum class HandlerThread { kIoThread, kBlocking };

struct HttpRoute {
  HttpHandler handler;
  HeadCheck checkHead;  // empty: every head is admitted with the server's default body limit
  HandlerThread thread = HandlerThread::kIoThread;
};

class HttpRouter {
 public:
  void Add(http::verb method, std::string path, HttpHandler handler, HeadCheck checkHead = {},
           HandlerThread thread = HandlerThread::kIoThread);
  void AddPrefix(http::verb method, std::string prefix, HttpHandler handler, HeadCheck checkHead = {},
                 HandlerThread thread = HandlerThread::kIoThread);

  // The route of a request head, or the answer for a path or method without one.
  std::variant<const HttpRoute*, HttpResponse> Match(const HttpRequest& head) const;
  // Runs the route's handler; a handler that throws answers 500.
  HttpResponse Invoke(const HttpRoute& route, const HttpRequest& request, const HttpContext& context) const;
  // Match and Invoke at once, for a request read whole.
  HttpResponse Route(const HttpRequest& request, const HttpContext& context) const;

 private:
  using MethodTable = std::map<http::verb, HttpRoute>;
  const MethodTable* Find(std::string_view path) const;

  std::map<std::string, MethodTable, std::less<>> exact_;
  std::vector<std::pair<std::string, MethodTable>> prefixes_;  // longest first
};

// Beast of this Boost speaks boost::string_view.
inline std::string_view StdView(boost::beast::string_view text) {
  return {text.data(), text.size()};
}
inline boost::beast::string_view BeastView(std::string_view text) {
  return {text.data(), text.size()};
}

// The Content-Length of a request head; nullopt when it has none (no body, or a chunked one).
std::optional<uint64_t> DeclaredBodyBytes(const HttpRequest& head);

// The path part of a request target ("/api/x?y=1" -> "/api/x").
std::string_view TargetPath(std::string_view target);

// A response with the request's version and keep-alive, a body and its content type.
HttpResponse MakeResponse(const HttpRequest& request, http::status status, std::string body,
                          std::string_view contentType = "application/json");

// {"error": message} with the given status.
HttpResponse MakeJsonError(const HttpRequest& request, http::status status, std::string_view message);

}  // namespace ruvo::services
