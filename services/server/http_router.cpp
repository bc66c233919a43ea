#include "services/server/http_router.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ruvo::services {

std::string_view TargetPath(std::string_view target) {
  const size_t query = target.find_first_of("?#");
  return query == std::string_view::npos ? target : target.substr(0, query);
}

HttpResponse MakeResponse(const HttpRequest& request, http::status status, std::string body,
                          std::string_view contentType) {
  HttpResponse response(status, request.version());
  response.set(http::field::server, "ruvo-server");
  response.set(http::field::content_type, BeastView(contentType));
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

HttpResponse MakeJsonError(const HttpRequest& request, http::status status, std::string_view message) {
  return MakeResponse(request, status, nlohmann::json{{"error", message}}.dump());
}

void HttpRouter::Add(http::verb method, std::string path, HttpHandler handler) {
  exact_[std::move(path)][method] = std::move(handler);
}

void HttpRouter::AddPrefix(http::verb method, std::string prefix, HttpHandler handler) {
  auto it =
      std::find_if(prefixes_.begin(), prefixes_.end(), [&](const auto& p) { return p.first == prefix; });
  if (it == prefixes_.end()) {
    prefixes_.emplace_back(std::move(prefix), MethodTable{});
    it = prefixes_.end() - 1;
  }
  it->second[method] = std::move(handler);
  std::stable_sort(prefixes_.begin(), prefixes_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

const HttpRouter::MethodTable* HttpRouter::Find(std::string_view path) const {
  if (auto it = exact_.find(path); it != exact_.end()) return &it->second;
  for (const auto& [prefix, table] : prefixes_) {
    if (path.substr(0, prefix.size()) == prefix) return &table;
  }
  return nullptr;
}

HttpResponse HttpRouter::Route(const HttpRequest& request, const HttpContext& context) const {
  const std::string_view path = TargetPath(StdView(request.target()));
  const MethodTable* table = Find(path);
  if (!table) return MakeJsonError(request, http::status::not_found, "no such path");
  auto handler = table->find(request.method());
  if (handler == table->end()) {
    auto response = MakeJsonError(request, http::status::method_not_allowed, "method not allowed here");
    std::string allowed;
    for (const auto& [verb, unused] : *table) {
      if (!allowed.empty()) allowed += ", ";
      allowed += std::string(http::to_string(verb));
    }
    response.set(http::field::allow, allowed);
    return response;
  }
  try {
    return handler->second(request, context);
  } catch (const std::exception& e) {
    spdlog::error("http handler for {} {} failed: {} (connection {})", std::string(request.method_string()),
                  std::string(path), e.what(), context.connectionId);
  } catch (...) {
    spdlog::error("http handler for {} {} failed (connection {})", std::string(request.method_string()),
                  std::string(path), context.connectionId);
  }
  return MakeJsonError(request, http::status::internal_server_error, "internal error");
}

}  // namespace ruvo::services
