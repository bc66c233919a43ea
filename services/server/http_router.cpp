/*
 * Keeps handlers in two tables, one keyed by exact path and one list of prefixes, and turns a
 * request head into either a route or a finished error response. Registration fills the tables and
 * lookups read them with no lock, so all routes have to be in place before requests arrive. A
 * lookup strips the query, picks one method table by path and only then looks at the method;
 * running the handler is a separate step, so a caller can decide about the body in between.
 */
#include "services/server/http_router.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ruvo::services {

std::string_view TargetPath(std::string_view target) {
  const size_t query = target.find_first_of("?#");
  return query == std::string_view::npos ? target : target.substr(0, query);
}

std::optional<uint64_t> DeclaredBodyBytes(const HttpRequest& head) {
  auto it = head.find(http::field::content_length);
  if (it == head.end()) return std::nullopt;
  uint64_t value = 0;
  for (char c : StdView(it->value())) {
    // The bound is tested before multiplying: a value up to 1844674407370955160 times 10 plus 9
    // still fits in 64 bits. Bad or huge input yields the maximum, which exceeds any smaller
    // limit.
    if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return UINT64_MAX;  // the parser refuses these
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

HttpResponse MakeResponse(const HttpRequest& request, http::status status, std::string body,
                          std::string_view contentType) {
  HttpResponse response(status, request.version());
  response.set(http::field::server, "ruvo-server");
  response.set(http::field::content_type, BeastView(contentType));
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  // Derives Content-Length from the body, so it must follow the body assignment.
  response.prepare_payload();
  return response;
}

HttpResponse MakeJsonError(const HttpRequest& request, http::status status, std::string_view message) {
  return MakeResponse(request, status, nlohmann::json{{"error", message}}.dump());
}

void HttpRouter::Add(http::verb method, std::string path, HttpHandler handler, HeadCheck checkHead,
                     HandlerThread thread) {
  exact_[std::move(path)][method] = {std::move(handler), std::move(checkHead), thread};
}

void HttpRouter::AddPrefix(http::verb method, std::string prefix, HttpHandler handler, HeadCheck checkHead,
                           HandlerThread thread) {
  auto it =
      std::find_if(prefixes_.begin(), prefixes_.end(), [&](const auto& p) { return p.first == prefix; });
  if (it == prefixes_.end()) {
    prefixes_.emplace_back(std::move(prefix), MethodTable{});
    it = prefixes_.end() - 1;
  }
  it->second[method] = {std::move(handler), std::move(checkHead), thread};
  // Longest first lets Find stop at its first hit. Sorting moves the entries, so `it` must not be
  // used after this.
  std::stable_sort(prefixes_.begin(), prefixes_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

const HttpRouter::MethodTable* HttpRouter::Find(std::string_view path) const {
  // An exact path ends the search even if its table lacks the method: with GET on "/api/x" and
  // POST on prefix "/api/", a POST to "/api/x" gets 405.
  if (auto it = exact_.find(path); it != exact_.end()) return &it->second;
  for (const auto& [prefix, table] : prefixes_) {
    // Plain text comparison, not by path segment: prefix "/api" would also match "/apix", while
    // "/api/" does not.
    if (path.substr(0, prefix.size()) == prefix) return &table;
  }
  return nullptr;
}

std::variant<const HttpRoute*, HttpResponse> HttpRouter::Match(const HttpRequest& head) const {
  const MethodTable* table = Find(TargetPath(StdView(head.target())));
  if (!table) return MakeJsonError(head, http::status::not_found, "no such path");
  auto route = table->find(head.method());
  if (route == table->end()) {
    auto response = MakeJsonError(head, http::status::method_not_allowed, "method not allowed here");
    std::string allowed;
    for (const auto& [verb, unused] : *table) {
      if (!allowed.empty()) allowed += ", ";
      allowed += std::string(http::to_string(verb));
    }
    response.set(http::field::allow, allowed);
    return response;
  }
  // Points into the router's own table, so the router must outlive its use.
  return &route->second;
}

HttpResponse HttpRouter::Route(const HttpRequest& request, const HttpContext& context) const {
  auto match = Match(request);
  if (auto* answer = std::get_if<HttpResponse>(&match)) return std::move(*answer);
  return Invoke(*std::get<const HttpRoute*>(match), request, context);
}

HttpResponse HttpRouter::Invoke(const HttpRoute& route, const HttpRequest& request,
                                const HttpContext& context) const {
  const std::string_view path = TargetPath(StdView(request.target()));
  try {
    return route.handler(request, context);
  } catch (const std::exception& e) {
    spdlog::error("http handler for {} {} failed: {} (connection {})", std::string(request.method_string()),
                  std::string(path), e.what(), context.connectionId);
  } catch (...) {
    spdlog::error("http handler for {} {} failed (connection {})", std::string(request.method_string()),
                  std::string(path), context.connectionId);
  }
  // Reached only after a catch, since the try block returns.
  return MakeJsonError(request, http::status::internal_server_error, "internal error");
}

}  // namespace ruvo::services
