// The client's embedded default: with no server configured, the game uses the services of another local
// client if one is already running (room, chat and backend alike) (its port in `dataDir`/server.port and a
// healthy /healthz), otherwise it starts them in-process on 127.0.0.1 with SQLite in the data directory. A
// file lock makes two clients that start together agree on one server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace ruvo::services {
class Server;
class TicketAuthority;
}  // namespace ruvo::services

namespace ruvo::room {
class RoomService;
}  // namespace ruvo::room

namespace ruvo::embedded {

class PlatformServices;

struct EmbeddedOptions {
  std::string configuredServer;   // "host:port" from the command line or settings: use it, start nothing
  std::filesystem::path dataDir;  // empty: DefaultDataDir()
};

// $XDG_DATA_HOME/ruvo, else ~/.local/share/ruvo.
std::filesystem::path DefaultDataDir();

class EmbeddedServices {
 public:
  // Nullptr (with the reason in `whyNot`) when no server could be found or started.
  static std::unique_ptr<EmbeddedServices> StartOrFind(const EmbeddedOptions& options, std::string* whyNot);
  ~EmbeddedServices();  // stops an in-process server and removes the port file it wrote

  const std::string& Host() const { return host_; }
  uint16_t Port() const { return port_; }
  std::string BackendUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }
  // Whether this process runs the services (false: configured, or another local client's).
  bool StartedHere() const { return server_ != nullptr; }

 private:
  EmbeddedServices() = default;

  std::string host_;
  uint16_t port_ = 0;
  std::filesystem::path portFile_;
  std::unique_ptr<services::TicketAuthority> authority_;
  std::unique_ptr<PlatformServices> platform_;
  std::unique_ptr<services::Server> server_;
  std::unique_ptr<room::RoomService> rooms_;
};

// Whether a ruvo-server answers /healthz on 127.0.0.1:`port` within `timeoutMs`.
bool LocalServerHealthy(uint16_t port, int timeoutMs = 1000);

}  // namespace ruvo::embedded
