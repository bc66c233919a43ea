// Guest logins against the game backend over loopback HTTP, each answered with the full login payload.
//   ruvo-backend-bench [--server HOST:PORT] [--connections N] [--seconds S] [--rate R]
// Without --server it starts the services in-process on 127.0.0.1 with a fresh data directory.
// Four runs: new guests as fast as they go; returning players with their records (achievements, XP,
// counters, daily reward) as fast as they go; returning players, then new guests, paced at R logins/s,
// with latency measured from each login's intended send time (so a stalled server cannot hide its queue).
// Beside every run a probe asks GET /healthz every 10 ms (latency from its intended time too), and once
// more with the server otherwise idle, to show whether logins stall the server's other work.
// Last line: "new_logins_per_s=A returning_logins_per_s=B rate=R p50_ms=X p99_ms=Y new_paced_p99_ms=Z
// healthz_idle_p99_ms=H0 healthz_busy_p99_ms=H1 errors=E" (H1: during the new guests' run).
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "services/embedded/embedded_services.h"

namespace {
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace beast = boost::beast;
namespace http = beast::http;

class Session {
 public:
  Session(std::string host, uint16_t port) : host_(std::move(host)), port_(port), stream_(io_) {}
  // The response body, or empty on any failure.
  std::string Post(const std::string& path, const std::string& body, const std::string& ticket = "") {
    return Send(http::verb::post, path, body, ticket);
  }
  std::string Get(const std::string& path) { return Send(http::verb::get, path, "", ""); }

 private:
  std::string Send(http::verb verb, const std::string& path, const std::string& body,
                   const std::string& ticket) {
    beast::error_code ec;
    if (!connected_) {
      boost::asio::ip::tcp::resolver resolver(io_);
      auto endpoints = resolver.resolve(host_, std::to_string(port_), ec);
      if (!ec) stream_.connect(endpoints, ec);
      if (ec) return {};
      stream_.socket().set_option(boost::asio::ip::tcp::no_delay(true));
      connected_ = true;
    }
    http::request<http::string_body> request(verb, path, 11);
    request.set(http::field::host, host_);
    if (!ticket.empty()) request.set(http::field::authorization, "Bearer " + ticket);
    request.body() = body;
    request.prepare_payload();
    http::write(stream_, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!ec) http::read(stream_, buffer, response, ec);
    if (ec || response.result() != http::status::ok) {
      connected_ = false;
      stream_.socket().close(ec);
      return {};
    }
    return std::move(response.body());
  }

  std::string host_;
  uint16_t port_;
  boost::asio::io_context io_;
  beast::tcp_stream stream_;
  bool connected_ = false;
};

std::string LoginBody(const std::string& customId) {
  return json{{"customId", customId}}.dump();
}

struct RunResult {
  double perSecond = 0;
  std::vector<double> latenciesMs;
  int errors = 0;
  std::vector<double> healthzMs;  // the probe's, during the run
};

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))];
}

// GET /healthz every 10 ms on one connection until `stop`; latencies from each probe's intended time.
std::vector<double> ProbeHealth(const std::string& host, uint16_t port, const std::atomic<bool>& stop) {
  Session session(host, port);
  std::vector<double> out;
  auto due = Clock::now();
  while (!stop) {
    std::this_thread::sleep_until(due);
    if (!session.Get("/healthz").empty())
      out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
    due += std::chrono::milliseconds(10);
    if (Clock::now() > due + std::chrono::seconds(1)) due = Clock::now();  // a lost second is one sample
  }
  std::sort(out.begin(), out.end());
  return out;
}

// `connections` threads take login numbers from a shared counter until `seconds` pass. With a rate, login
// i is due at start + i/rate and its latency counts from then.
RunResult Run(const std::string& host, uint16_t port, int connections, double seconds, double rate,
              const std::function<std::string(uint64_t)>& customIdOf) {
  std::atomic<uint64_t> next{0};
  std::atomic<int> errors{0};
  std::mutex mutex;
  RunResult result;
  std::atomic<bool> runEnded{false};
  std::thread probe([&] { result.healthzMs = ProbeHealth(host, port, runEnded); });
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&] {
      Session session(host, port);
      std::vector<double> mine;
      for (;;) {
        const uint64_t i = next++;
        auto due = Clock::now();
        if (rate > 0) {
          due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate));
          if (due >= end) break;
          std::this_thread::sleep_until(due);
        } else if (due >= end) {
          break;
        }
        const std::string reply = session.Post("/api/login", LoginBody(customIdOf(i)));
        if (reply.empty() || reply.find("\"sessionTicket\"") == std::string::npos) {
          ++errors;
          continue;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
      }
      std::lock_guard lock(mutex);
      result.latenciesMs.insert(result.latenciesMs.end(), mine.begin(), mine.end());
    });
  }
  for (auto& t : threads)
    t.join();
  runEnded = true;
  probe.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  result.perSecond = result.latenciesMs.size() / elapsed;
  result.errors = errors;
  std::sort(result.latenciesMs.begin(), result.latenciesMs.end());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ruvo-backend-bench: guest logins per second and latency at a fixed rate"};
  std::string server;
  int connections = 32, players = 2000;
  double seconds = 5, rate = 1000;
  app.add_option("--server", server, "HOST:PORT of a running ruvo-server (default: in-process)");
  app.add_option("--connections", connections, "concurrent keep-alive connections")
      ->check(CLI::Range(1, 1024));
  app.add_option("--seconds", seconds, "length of each run")->check(CLI::Range(0.5, 600.0));
  app.add_option("--rate", rate, "logins per second of the paced run")->check(CLI::Range(1.0, 1e6));
  app.add_option("--players", players, "returning players prepared with records")
      ->check(CLI::Range(1, 1000000));
  CLI11_PARSE(app, argc, argv);
  spdlog::set_level(spdlog::level::warn);

  const auto dataDir = std::filesystem::temp_directory_path() / ("ruvo-bench-" + std::to_string(::getpid()));
  std::string why;
  auto services = ruvo::embedded::EmbeddedServices::StartOrFind({server, dataDir}, &why);
  if (!services) {
    std::cerr << "ruvo-backend-bench: " << why << "\n";
    return 1;
  }
  const std::string host = services->Host();
  const uint16_t port = services->Port();
  const std::string runTag =
      std::to_string(::getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());

  std::cerr << "preparing " << players << " returning players with their records...\n";
  {
    Session s(host, port);
    const std::string achievements = json{{"achievements", json::array()}}.dump() + std::string(2000, ' ');
    for (int p = 0; p < players; ++p) {
      const std::string reply =
          s.Post("/api/login", LoginBody("bench-returning-" + runTag + "-" + std::to_string(p)));
      if (reply.empty()) {
        std::cerr
            << "ruvo-backend-bench: the server refused a login; is the rate limit of the server lifted?\n";
        return 1;
      }
      const std::string ticket = json::parse(reply)["sessionTicket"];
      s.Post("/api/player-data/update",
             json{{"data",
                   {{"achievements", achievements},
                    {"playerXP", "1200"},
                    {"gamesPlayed", "40"},
                    {"gamesWon", "12"}}}}
                 .dump(),
             ticket);
      // The daily reward records are the backend's: a claim writes them.
      s.Post("/api/dailyreward/claim", "{}", ticket);
      s.Post("/api/display-name/update", json{{"displayName", "Bench " + std::to_string(p)}}.dump(), ticket);
    }
  }
  std::vector<double> idleHealth;
  {
    std::atomic<bool> stop{false};
    std::thread probe([&] { idleHealth = ProbeHealth(host, port, stop); });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    probe.join();
  }
  auto returning = [&](uint64_t i) {
    return "bench-returning-" + runTag + "-" + std::to_string(i % players);
  };

  std::cerr << "new guests, " << connections << " connections, " << seconds << " s...\n";
  RunResult fresh = Run(host, port, connections, seconds, 0,
                        [&](uint64_t i) { return "bench-new-" + runTag + "-" + std::to_string(i); });
  std::cerr << "returning players, full payload...\n";
  RunResult back = Run(host, port, connections, seconds, 0, returning);
  std::cerr << "paced at " << rate << " logins/s...\n";
  // Enough connections that the pacing, not the pool, limits the run when the server keeps up.
  RunResult paced = Run(host, port, std::max(connections, 64), seconds, rate, returning);
  std::cerr << "new guests paced at " << rate << " logins/s...\n";
  RunResult pacedNew = Run(host, port, std::max(connections, 64), seconds, rate,
                           [&](uint64_t i) { return "bench-paced-new-" + runTag + "-" + std::to_string(i); });

  auto healthz = [](const std::vector<double>& ms) { return Percentile(ms, 0.99); };
  std::printf("healthz alone:     p50 %.2f ms, p99 %.2f ms\n", Percentile(idleHealth, 0.5),
              healthz(idleHealth));
  std::printf("new guests:        %.0f logins/s (p50 %.2f ms, p99 %.2f ms), healthz p99 %.2f ms\n",
              fresh.perSecond, Percentile(fresh.latenciesMs, 0.5), Percentile(fresh.latenciesMs, 0.99),
              healthz(fresh.healthzMs));
  std::printf("returning players: %.0f logins/s (p50 %.2f ms, p99 %.2f ms), healthz p99 %.2f ms\n",
              back.perSecond, Percentile(back.latenciesMs, 0.5), Percentile(back.latenciesMs, 0.99),
              healthz(back.healthzMs));
  std::printf("paced returning:   %.0f logins/s achieved of %.0f, p50 %.2f ms, p99 %.2f ms\n",
              paced.perSecond, rate, Percentile(paced.latenciesMs, 0.5), Percentile(paced.latenciesMs, 0.99));
  std::printf("paced new guests:  %.0f logins/s achieved of %.0f, p50 %.2f ms, p99 %.2f ms\n",
              pacedNew.perSecond, rate, Percentile(pacedNew.latenciesMs, 0.5),
              Percentile(pacedNew.latenciesMs, 0.99));
  std::printf(
      "new_logins_per_s=%.0f returning_logins_per_s=%.0f rate=%.0f p50_ms=%.2f p99_ms=%.2f "
      "new_paced_p99_ms=%.2f healthz_idle_p99_ms=%.2f healthz_busy_p99_ms=%.2f errors=%d\n",
      fresh.perSecond, back.perSecond, rate, Percentile(paced.latenciesMs, 0.5),
      Percentile(paced.latenciesMs, 0.99), Percentile(pacedNew.latenciesMs, 0.99), healthz(idleHealth),
      healthz(fresh.healthzMs), fresh.errors + back.errors + paced.errors + pacedNew.errors);
  services.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return 0;
}
