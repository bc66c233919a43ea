// ruvo-server: the room service, the chat service and the game backend behind one port.
//   ruvo-server [--config FILE] [--port N] [--address IP] [--data DIR] [--threads N] [--port-file FILE]
//               [--store sqlite|postgresql://USER@HOST:PORT/DB] [--secret-file FILE]
//               [--tls-cert FILE --tls-key FILE] [--allow-plain-tcp]
//               [--redis redis://HOST:PORT [--advertise HOST:PORT]]
// With --redis the node is one of a cluster: rooms are found through the directory on Redis (a room lives
// on one node, the others send its joiners there), and chat and presence reach users on every node.
// The command line wins over the configuration file. SIGTERM or SIGINT stops it cleanly.
// "max_in_flight_bytes" (default 64 MiB) bounds the HTTP bodies held at once, requests and answers.
#include <pthread.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "services/auth/ticket.h"
#include "services/chat/redis_chat_relay.h"
#include "services/embedded/platform_services.h"
#include "services/metrics/metrics.h"
#include "services/room/redis_room_directory.h"
#include "services/room/room_service.h"
#include "services/server/server.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// An empty variable counts as unset. With neither variable the result is relative, so it depends
// on the working directory.
fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "ruvo";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/ruvo";
  return fs::path("ruvo-data");
}

// On false, `whyNot` holds the reason and `config` must not be used: it may hold a discarded
// value.
bool LoadConfig(const std::string& path, json* config, std::string* whyNot) {
  std::ifstream in(path);
  if (!in) {
    *whyNot = "cannot read the configuration file " + path;
    return false;
  }
  *config = json::parse(in, nullptr, false);
  // The parse runs with exceptions off, so malformed text arrives here as a discarded value. Valid
  // JSON such as an array is refused too, because the settings are looked up by key.
  if (config->is_discarded() || !config->is_object()) {
    *whyNot = "the configuration file " + path + " is not a JSON object";
    return false;
  }
  return true;
}

// Lenient lookup: a value that cannot be converted is logged and replaced by `fallback`, so the
// server still starts. The "store" and "backend" sections go through PlatformServices instead,
// where a wrong type can stop the start.
template <typename T>
T Setting(const json& config, const char* key, T fallback) {
  auto it = config.find(key);
  if (it == config.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    spdlog::warn("configuration: \"{}\" has the wrong type; using the default", key);
    return fallback;
  }
}

// Every connection is a descriptor, and the soft limit is often a small default below what the system
// allows this process: take all of it.
void RaiseOpenFileLimit() {
  rlimit limit{};
  // Without a readable limit the process carries on with what it has.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t before = limit.rlim_cur;
  if (limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    // On failure the old value is put back, so the log line below reports the limit really in
    // force. A soft limit of 1024 raised to 4096 logs "4096 (raised from 1024)".
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = before;
  }
  spdlog::info("open files limit {}{}", limit.rlim_cur,
               limit.rlim_cur != before ? " (raised from " + std::to_string(before) + ")" : std::string());
}

}  // namespace

// Sets everything up in dependency order, waits for a stop signal, then takes it down. Returns 2
// when the settings, the ticket secret or the platform services cannot be set up, 1 when the
// server, the room directory or the chat relay fails to start, and 0 after a signal.
int main(int argc, char** argv) {
  CLI::App app{"ruvo-server: room, chat and backend services"};
  std::string configPath, dataDir, address, portFile, store, secretFile, tlsCert, tlsKey;
  bool allowPlainTcp = false;
  // -1 and 0 mean "not given". The port needs -1 because 0 is a valid request for any free port.
  int port = -1, threads = 0;
  app.add_option("--config", configPath, "JSON configuration file");
  app.add_option("--port", port, "TCP port (0: any free port)")->check(CLI::Range(0, 65535));
  app.add_option("--address", address, "address to listen on (default 127.0.0.1)");
  app.add_option("--data", dataDir, "data directory (secret, databases, title data)");
  app.add_option("--threads", threads, "I/O threads")->check(CLI::Range(1, 256));
  app.add_option("--port-file", portFile, "write the bound port to this file once listening");
  app.add_option("--store", store,
                 "backend store: \"sqlite\" (default, backend.db in the data directory) or "
                 "postgresql://USER@HOST:PORT/DB (shared by the nodes of a cluster)");
  app.add_option("--secret-file", secretFile,
                 "file holding the session-ticket secret (the nodes of a cluster share it; default: "
                 "ticket_secret in the data directory, created on first start)");
  std::string redisUrl, advertise;
  app.add_option("--redis", redisUrl,
                 "Redis of a cluster of nodes (redis://HOST:PORT); without it the node is alone");
  app.add_option(
      "--advertise", advertise,
      "HOST:PORT other nodes hand to clients for this node's rooms (default: the listening address)");
  app.add_option("--tls-cert", tlsCert,
                 "TLS certificate chain (PEM) for every endpoint: HTTPS and WSS on the one port");
  app.add_option("--tls-key", tlsKey, "private key (PEM) of the TLS certificate");
  app.add_flag("--allow-plain-tcp", allowPlainTcp,
               "listen without TLS on an address other than loopback (a node behind a load balancer that "
               "ends TLS for it)");
  // This macro returns from main itself, both for --help and for arguments that do not parse.
  CLI11_PARSE(app, argc, argv);

  // Stays an empty object without --config, so each lookup below finds nothing and takes its
  // default.
  json config = json::object();
  std::string why;
  if (!configPath.empty() && !LoadConfig(configPath, &config, &why)) {
    std::cerr << "ruvo-server: " << why << "\n";
    return 2;
  }
  // spdlog turns a level name it does not know into "off", which silences the log.
  spdlog::set_level(spdlog::level::from_str(Setting<std::string>(config, "log_level", "info")));
  RaiseOpenFileLimit();

  ruvo::services::ServerOptions options;
  // The pattern for the settings below: command line first, then configuration file, then built-in
  // default.
  options.address = address.empty() ? Setting<std::string>(config, "address", "127.0.0.1") : address;
  // Testing for >= 0 lets an explicit --port 0 win over the file's port.
  options.port = static_cast<uint16_t>(port >= 0 ? port : Setting<int>(config, "port", 7350));
  options.threads = threads > 0 ? threads : Setting<int>(config, "threads", 4);
  options.blockingThreads = Setting<int>(config, "blocking_threads", options.blockingThreads);
  const json tls = config.value("tls", json::object());
  options.tlsCertFile = tlsCert.empty() ? Setting<std::string>(tls, "cert", "") : tlsCert;
  options.tlsKeyFile = tlsKey.empty() ? Setting<std::string>(tls, "key", "") : tlsKey;
  options.allowPlainTcp = allowPlainTcp || Setting<bool>(config, "allow_plain_tcp", false);
  options.blockingNice = Setting<int>(config, "blocking_nice", options.blockingNice);
  const fs::path data = dataDir.empty()
                            ? fs::path(Setting<std::string>(config, "data", DefaultDataDir().string()))
                            : fs::path(dataDir);

  const json auth = config.value("auth", json::object());
  // A secret file, from the command line or else from "auth", takes precedence. Only without one
  // are the data directory and the "secret" field used.
  if (secretFile.empty()) secretFile = Setting<std::string>(auth, "secret_file", "");
  const auto authority = !secretFile.empty() ? ruvo::services::TicketAuthority::FromFile(secretFile, &why)
                                             : ruvo::services::TicketAuthority::LoadOrCreate(
                                                   data, Setting<std::string>(auth, "secret", ""), &why);
  if (!authority) {
    spdlog::error("cannot set up session tickets: {}", why);
    return 2;
  }
  // PlatformServices reads the store choice from `config`, so the command line's value has to be
  // written there before it is constructed.
  if (!store.empty()) config["store"] = store;

  // Signals go to the main thread only, which waits for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Has to come before the services and the server start threads, since a new thread inherits the
  // mask of its creator. A thread with these signals unblocked could receive one, and the default
  // action would end the process without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  options.maxInFlightBytes = Setting<size_t>(config, "max_in_flight_bytes", options.maxInFlightBytes);
  std::unique_ptr<ruvo::embedded::PlatformServices> platform;
  try {
    // Reports a bad "backend" setting and a database that cannot be opened alike: the constructor
    // throws and the reason is logged.
    platform = std::make_unique<ruvo::embedded::PlatformServices>(data, config, *authority);
  } catch (const std::exception& e) {
    spdlog::error("{}", e.what());
    return 2;
  }

  // Declared after `platform`, so it is destroyed before the services whose routes it carries.
  ruvo::services::Server server(options);
  // Routes and WebSocket endpoints are registered before Start, so the first client already finds
  // them.
  platform->Mount(server);
  server.Http().Add(ruvo::services::http::verb::get, "/healthz",
                    [](const ruvo::services::HttpRequest& request, const ruvo::services::HttpContext&) {
                      return ruvo::services::MakeResponse(request, ruvo::services::http::status::ok,
                                                          R"({"status":"ok"})");
                    });
  // The clients' reachability check asks with HEAD: the status is the whole answer.
  server.Http().Add(ruvo::services::http::verb::head, "/healthz",
                    [](const ruvo::services::HttpRequest& request, const ruvo::services::HttpContext&) {
                      return ruvo::services::MakeResponse(request, ruvo::services::http::status::ok, "");
                    });

  ruvo::room::RoomServiceOptions roomOptions;
  if (!ruvo::room::RoomServiceOptions::FromJson(config.value("room", json::object()), &roomOptions, &why)) {
    spdlog::error("configuration of \"room\": {}", why);
    return 2;
  }
  // Runs on the server's executor, hence declared after the server and destroyed before it.
  ruvo::room::RoomService rooms(server.Executor(), *authority, roomOptions);
  std::unique_ptr<ruvo::chat::RedisChatRelay> chatRelay;  // goes before the chat service it feeds
  server.AddWebSocket("/room", rooms.Endpoint());

  // Prometheus scrapes this (text format 0.0.4); the series are described in docs/deploy.md.
  auto& registry = ruvo::metrics::Registry::Global();
  // The reader refers to `rooms`, a local of main, while the registry lives as long as the
  // process. A scrape must therefore not run once main has begun destroying its locals.
  registry.GaugeReader("ruvo_rooms", "Rooms this node holds",
                       [&rooms] { return static_cast<double>(rooms.RoomCount()); });
  // Asking for the same name and labels elsewhere gives this same gauge. ruvo_players below
  // reports its value under another name, so each open /room connection counts as one player.
  auto& roomConnections =
      registry.GaugeOf("ruvo_websocket_connections", "Open WebSocket connections", {{"path", "/room"}});
  registry.GaugeReader("ruvo_players", "Players connected to this node's room service",
                       [&roomConnections] { return static_cast<double>(roomConnections.Value()); });
  server.Http().Add(ruvo::services::http::verb::get, "/metrics",
                    [](const ruvo::services::HttpRequest& request, const ruvo::services::HttpContext&) {
                      return ruvo::services::MakeResponse(request, ruvo::services::http::status::ok,
                                                          ruvo::metrics::Registry::Global().Render(),
                                                          "text/plain; version=0.0.4; charset=utf-8");
                    });

  // Joining the cluster comes after this because the default advertised address needs the bound
  // port, which for port 0 is known only once the server listens.
  if (!server.Start(&why)) {
    spdlog::error("{}", why);
    return 1;
  }
  if (!redisUrl.empty()) {
    ruvo::room::RedisDirectoryOptions cluster;
    if (!ruvo::cluster::ParseRedisUrl(redisUrl, &cluster.host, &cluster.port, &why)) {
      spdlog::error("--redis: {}", why);
      return 2;
    }
    if (advertise.empty()) {
      // A wildcard address says where to listen, not where a client can connect, so it cannot be
      // handed out by other nodes.
      if (options.address == "0.0.0.0" || options.address == "::") {
        spdlog::error("--advertise is needed when listening on every address");
        return 2;
      }
      // server.Port() is the port really bound; options.port would still be 0 when any free port
      // was asked for.
      advertise = options.address + ":" + std::to_string(server.Port());
    }
    std::string host;
    uint16_t advertisedPort = 0;
    // Checks the form only. The two parsed parts are not used further; the whole text becomes this
    // node's name for both the directory and the relay.
    if (!ruvo::cluster::ParseHostPort(advertise, &host, &advertisedPort)) {
      spdlog::error("--advertise must be HOST:PORT");
      return 2;
    }
    cluster.node = advertise;
    auto directory = std::make_shared<ruvo::room::RedisRoomDirectory>(cluster);
    if (!directory->Start(&why)) {
      spdlog::error("{}", why);
      return 1;
    }
    rooms.AttachDirectory(std::move(directory));
    // The callback holds a reference to the chat hub and passes it the events that arrive from
    // other nodes.
    chatRelay = std::make_unique<ruvo::chat::RedisChatRelay>(
        cluster.host, cluster.port, cluster.node,
        [&chat = platform->Chat()](const std::string& event) { chat.DeliverRemote(event); });
    if (!chatRelay->Start(&why)) {
      spdlog::error("{}", why);
      return 1;
    }
    // The hub gets a plain pointer and `chatRelay` keeps ownership. It is set only after the relay
    // has started and is cleared again at shutdown.
    platform->Chat().SetRelay(chatRelay.get());
  }
  if (!portFile.empty()) {
    // Written under a temporary name and then renamed, so a program waiting for the file never
    // reads a half-written port. It comes after the cluster setup, so its appearance also means
    // that step succeeded.
    const fs::path tmp = portFile + ".tmp";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // rename.
    std::ofstream(tmp) << server.Port() << "\n";
    fs::rename(tmp, portFile);
  }
  int signal = 0;
  // A signal that arrived during startup is still pending because it was blocked, so this returns
  // at once for it.
  sigwait(&stopSignals, &signal);
  spdlog::info("received {}, stopping", signal == SIGTERM ? "SIGTERM" : "SIGINT");
  // The server stops first, then the rooms that were reached through it are shut down.
  server.Stop();
  rooms.Shutdown();
  // `chatRelay` is destroyed before `platform`, so without this the hub would keep a pointer to a
  // dead relay.
  platform->Chat().SetRelay(nullptr);
  return 0;
}
