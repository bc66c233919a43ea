/*
 * Gives a client a host and port for the services: a configured server, one that another local
 * client already runs, or one started inside this process. StartOrFind tries them in that order.
 * Under a file lock it reads the port file and probes that port, and if nobody answers it builds
 * the services, starts the server and writes the port file itself. The destructor stops what this
 * object started and leaves the other two cases alone.
 */
#include "services/embedded/embedded_services.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <fstream>

#include "services/auth/ticket.h"
#include "services/embedded/platform_services.h"
#include "services/room/room_service.h"
#include "services/server/server.h"

namespace ruvo::embedded {
namespace fs = std::filesystem;

namespace {

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
 public:
  // flock waits until the current holder lets go, so clients starting together pass one by one.
  // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and with it
  // the lock.
  explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Returns 0 for a file that is missing, not a number or out of range, so callers treat 0 as no
// port.
uint16_t ReadPort(const fs::path& file) {
  std::ifstream in(file);
  int port = 0;
  if (!(in >> port) || port <= 0 || port > 65535) return 0;
  return static_cast<uint16_t>(port);
}

}  // namespace

// A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
// result is /home/u/.local/share/ruvo; with neither, a directory relative to the working
// directory.
fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "ruvo";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/ruvo";
  return fs::path("ruvo-data");
}

// Blocks the caller although the calls are asynchronous: the timeouts of tcp_stream work on
// asynchronous operations only, so a private io_context runs them here.
bool LocalServerHealthy(uint16_t port, int timeoutMs) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  beast::flat_buffer buffer;
  http::request<http::empty_body> request(http::verb::get, "/healthz", 11);
  request.set(http::field::host, "127.0.0.1");
  http::response<http::string_body> response;
  bool healthy = false;
  // Set once, so connecting, writing and reading share this one limit instead of getting it each.
  stream.expires_after(std::chrono::milliseconds(timeoutMs));
  stream.async_connect({boost::asio::ip::make_address("127.0.0.1"), port}, [&](beast::error_code ec) {
    if (ec) return;
    http::async_write(stream, request, [&](beast::error_code ec, size_t) {
      if (ec) return;
      http::async_read(stream, buffer, response, [&](beast::error_code ec, size_t) {
        // Needs both status 200 and "ok" in quotes in the body, as the /healthz route below
        // answers, so that another program on a reused port is less likely to pass.
        healthy = !ec && response.result() == http::status::ok &&
                  response.body().find("\"ok\"") != std::string::npos;
      });
    });
  });
  // Returns when no handler is left, after success, an error or the timeout. The lambdas'
  // references to locals stay valid because of this wait.
  io.run();
  return healthy;
}

std::unique_ptr<EmbeddedServices> EmbeddedServices::StartOrFind(const EmbeddedOptions& options,
                                                                std::string* whyNot) {
  std::unique_ptr<EmbeddedServices> out(new EmbeddedServices());
  if (!options.configuredServer.empty()) {
    const auto colon = options.configuredServer.rfind(':');
    // A missing colon gives port 0, which the range test then refuses along with text that is not
    // a number: "host" and "host:abc" both fail.
    const int port = colon == std::string::npos ? 0 : std::atoi(options.configuredServer.c_str() + colon + 1);
    if (colon == 0 || port <= 0 || port > 65535) {
      *whyNot = "the server address must be host:port, not \"" + options.configuredServer + "\"";
      return nullptr;
    }
    // A configured server is not probed, and server_ stays null, so the destructor has nothing to
    // stop.
    out->host_ = options.configuredServer.substr(0, colon);
    out->port_ = static_cast<uint16_t>(port);
    return out;
  }

  const fs::path dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Held until this function returns. A second client therefore waits until the port file is
  // written and finds this server instead of starting another on the same data.
  FileLock lock(dir / "server.lock");
  if (!lock.Held()) {
    *whyNot = "cannot lock " + (dir / "server.lock").string() + ": check that the directory is writable";
    return nullptr;
  }
  const fs::path portFile = dir / "server.port";
  // The file alone proves nothing, since a process that crashed leaves it behind; the probe
  // decides whether the port is still served.
  if (const uint16_t port = ReadPort(portFile); port != 0 && LocalServerHealthy(port)) {
    spdlog::info("using the local services another client started on 127.0.0.1:{}", port);
    out->host_ = "127.0.0.1";
    out->port_ = port;
    return out;
  }

  auto authority = services::TicketAuthority::LoadOrCreate(dir, "", whyNot);
  if (!authority) return nullptr;
  // Kept in the object because the platform and room services below are built from this instance.
  out->authority_ = std::make_unique<services::TicketAuthority>(*authority);
  try {
    out->platform_ = std::make_unique<PlatformServices>(dir, nlohmann::json::object(), *out->authority_);
  } catch (const std::exception& e) {
    *whyNot = e.what();
    return nullptr;
  }
  out->server_ = std::make_unique<services::Server>(services::ServerOptions{});
  out->platform_->Mount(*out->server_);
  // The route that LocalServerHealthy asks for. Without it other clients would take this server
  // for dead and start their own.
  out->server_->Http().Add(services::http::verb::get, "/healthz",
                           [](const services::HttpRequest& request, const services::HttpContext&) {
                             return services::MakeResponse(request, services::http::status::ok,
                                                           R"({"status":"ok"})");
                           });
  out->server_->Http().Add(services::http::verb::head, "/healthz",
                           [](const services::HttpRequest& request, const services::HttpContext&) {
                             return services::MakeResponse(request, services::http::status::ok, "");
                           });
  out->rooms_ = std::make_unique<room::RoomService>(out->server_->Executor(), *out->authority_,
                                                    room::RoomServiceOptions{});
  out->server_->AddWebSocket("/room", out->rooms_->Endpoint());
  if (!out->server_->Start(whyNot)) {
    out->rooms_->Shutdown();
    return nullptr;
  }
  out->host_ = "127.0.0.1";
  // Read back from the server once it has started, since the options here name no port.
  out->port_ = out->server_->Port();
  const fs::path temp = portFile.string() + ".tmp";
  // The temporary stream closes at the end of this statement, so the rename moves a finished file
  // into place. A reader sees the old port or the new one, not half a number; the destructor reads
  // the file without the lock.
  std::ofstream(temp) << out->port_ << "\n";
  fs::rename(temp, portFile, ec);
  out->portFile_ = portFile;
  spdlog::info("started the services in-process on 127.0.0.1:{} with data in {}", out->port_, dir.string());
  return out;
}

EmbeddedServices::~EmbeddedServices() {
  // Without a server of its own this object only points at someone else's, whose port file must
  // stay.
  if (!server_) return;
  server_->Stop();
  rooms_->Shutdown();
  std::error_code ec;
  // Only our own port file: another client may have taken over meanwhile.
  if (ReadPort(portFile_) == port_) fs::remove(portFile_, ec);
}

}  // namespace ruvo::embedded
