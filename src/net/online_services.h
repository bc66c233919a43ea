// Where the online services are and who the player is to them. With no server configured the client uses
// the embedded default (the services of another local client, or its own in-process ones), so two windows
// on one machine meet; `--server HOST:PORT` or the settings file's "server" points at a deployment.
// Online paths log in silently as a guest: a custom id kept in the preferences (created on the first
// online start) gets the session ticket the room and chat services require.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/dispatch_queue.h"

namespace ruvo::backendsvc {
class BackendClient;
struct BackendResult;
}  // namespace ruvo::backendsvc
namespace ruvo::embedded {
class EmbeddedServices;
}

namespace ruvo {

struct ServerAddress {
  std::string host;
  uint16_t port = 0;
  // TLS (https:// and wss://), the certificate checked against the system's authorities or `caFile`.
  bool tls = false;
  std::string caFile;  // PEM file of a private certificate authority; empty: the system's
  // "[SCHEME://]HOST:PORT" (a bare port means 127.0.0.1); nothing when it does not parse. "https://" or
  // "wss://" asks for TLS and "http://" or "ws://" for plain TCP; without a scheme a loopback host is
  // reached over plain TCP and any other over TLS.
  static std::optional<ServerAddress> Parse(const std::string& text);
  std::string Text() const { return host + ":" + std::to_string(port); }
  // The backend's base URL.
  std::string HttpBase() const { return (tls ? "https://" : "http://") + Text(); }
};

// HEAD /healthz of a server; false when it does not answer 200 within `timeoutMs`.
bool ServerAnswersHealthCheck(const ServerAddress& server, int timeoutMs);

class OnlineServices {
 public:
  // The preference holding the guest's custom id.
  static constexpr const char* kGuestIdKey = "guestCustomID";

  // `configured` empty: the embedded default. `mainThread` runs the login callbacks (the engine's queue).
  OnlineServices(std::string configured, engine::DispatchQueue& mainThread);
  // A PEM file of the private authority that signed a configured server's certificate. Before Locate().
  void SetCertificateAuthority(std::string caFile) { caFile_ = std::move(caFile); }
  ~OnlineServices();

  // Finds or starts the services; false (with the reason) when there are none.
  bool Locate(std::string* whyNot);
  const ServerAddress& Address() const { return address_; }

  using LoginCallback = std::function<void(const backendsvc::BackendResult&)>;
  // Logs in as the stored guest (creating the custom id and the account on the first run) and answers with
  // the whole login answer, payload included; `done` runs on the main thread. Always asks the server: a
  // caller that needs the player's data now (the backend manager) gets fresh data. A call while a login
  // runs joins that login.
  void LogIn(LoginCallback done);
  // The same login, skipped when one already succeeded in this run (the room and chat tickets).
  void EnsureLoggedIn(std::function<void(bool ok)> done);
  bool LoggedIn() const { return !ticket_.empty(); }
  const std::string& Ticket() const { return ticket_; }
  const std::string& PlayerId() const { return playerId_; }
  // The client of the located services' backend, with the ticket of the last login; none before Locate.
  backendsvc::BackendClient* Backend() { return backend_.get(); }
  // Forgets the ticket, so the next EnsureLoggedIn logs in again (after a server restart).
  void ForgetLogin() { ticket_.clear(); }

  // The background health check (every `periodMs`): false once three checks in a row went unanswered,
  // true before the first.
  bool Reachable() const { return reachable_.load(); }
  void StartHealthChecks(int periodMs = 1000);

  // The device-bound custom id, cut to its first kMaxCustomIdChars characters. Gives every connection of
  // this process the same identity (tests: two clients of one player).
  static std::string GuestCustomId();
  static constexpr size_t kMaxCustomIdChars = 30;

 private:
  std::string configured_;
  std::string caFile_;
  engine::DispatchQueue& mainThread_;
  ServerAddress address_;
  std::unique_ptr<embedded::EmbeddedServices> embedded_;
  std::unique_ptr<backendsvc::BackendClient> backend_;
  std::string ticket_, playerId_;
  bool loggingIn_ = false;
  std::vector<LoginCallback> waiting_;
  std::atomic<bool> reachable_{true};
  std::atomic<bool> stopChecks_{false};
  std::thread checker_;
};

}  // namespace ruvo
