/*
 * Finds the server the game talks to, logs the player in as a guest and watches whether that
 * server still answers. LogIn first calls Locate, which parses the configured address or turns to
 * the embedded services and then creates the backend client; one login answers everybody who is
 * waiting. StartHealthChecks needs the address Locate found and runs a thread of its own, which
 * works on a copy of that address and exchanges only stopChecks_ and reachable_ with the rest.
 */
#include "net/online_services.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <random>

#include "backend/player_preference.h"
#include "platform/backendsvc/backend_client.h"
#include "platform/engine/log.h"
#include "platform/engine/preferences.h"
#include "platform/net/tls_client.h"
#include "platform/wire/maybe_tls_stream.h"
#include "services/embedded/embedded_services.h"

namespace ruvo {

namespace {

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  boost::system::error_code notAnAddress;
  const auto address = boost::asio::ip::make_address(host, notAnAddress);
  return !notAnAddress && address.is_loopback();
}

}  // namespace

std::optional<ServerAddress> ServerAddress::Parse(const std::string& text) {
  ServerAddress out;
  std::string rest = text;
  std::optional<bool> tls;
  for (const auto& [scheme, secure] : {std::pair{"https://", true}, std::pair{"wss://", true},
                                       std::pair{"http://", false}, std::pair{"ws://", false}}) {
    const std::string prefix = scheme;
    if (rest.rfind(prefix, 0) == 0) {
      tls = secure;
      rest = rest.substr(prefix.size());
      break;
    }
  }
  // Only one closing slash is forgiven. A longer path stays in the text and fails the host or port
  // test below.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string portText = rest;
  // The last colon separates the port, so "::1:8080" gives host ::1 and port 8080. Without a colon
  // the whole text is taken as the port.
  if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
    out.host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
  }
  // Must come before the TLS choice, which depends on the host.
  if (out.host.empty()) out.host = "127.0.0.1";
  if (out.host.find_first_of("/?#@ ") != std::string::npos) return std::nullopt;
  out.tls = tls.value_or(!IsLoopbackHost(out.host));
  // Digits only and at most five of them, so std::stoi can neither throw nor overflow. "99999"
  // still gets through and is refused by the range test.
  if (portText.empty() || portText.size() > 5 ||
      portText.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int port = std::stoi(portText);
  if (port <= 0 || port > 65535) return std::nullopt;
  out.port = static_cast<uint16_t>(port);
  return out;
}

// Blocks the calling thread until the check is over. Each step starts the next one only on
// success, so any error leaves io without work, io.run() returns and ok is still false. Only
// status 200 counts as an answer.
bool ServerAnswersHealthCheck(const ServerAddress& server, int timeoutMs) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  boost::asio::io_context io;
  std::unique_ptr<boost::asio::ssl::context> tls;
  if (server.tls) {
    std::string why;
    tls = net::MakeTlsClientContext(server.caFile, &why);
    if (!tls) {
      engine::log::Warn("online: {}", why);
      return false;
    }
  }
  net::MaybeTlsStream stream(io, tls.get());
  if (tls && !net::ExpectServerName(stream.NativeTls(), server.host)) return false;
  beast::error_code ec;
  boost::asio::ip::tcp::resolver resolver(io);
  const auto endpoints = resolver.resolve(server.host, std::to_string(server.port), ec);
  if (ec) return false;
  // Set once, so connecting, the handshake, the request and the answer share timeoutMs. Name
  // resolution happens before it and is not limited by it.
  stream.Tcp().expires_after(std::chrono::milliseconds(timeoutMs));
  bool ok = false;
  auto ask = [&] {
    // The request, and further down the buffer and parser, must outlive the call that starts the
    // operation; the completion handler holds them by shared pointer. The local variables can be
    // captured by reference because io.run() finishes inside this function.
    auto request = std::make_shared<http::request<http::empty_body>>(http::verb::head, "/healthz", 11);
    request->set(http::field::host, server.host);
    http::async_write(stream, *request, [&, request](beast::error_code writeError, size_t) {
      if (writeError) return;
      auto buffer = std::make_shared<beast::flat_buffer>();
      auto parser = std::make_shared<http::response_parser<http::empty_body>>();
      parser->skip(true);  // a HEAD answer has no body
      http::async_read(stream, *buffer, *parser, [&, buffer, parser](beast::error_code readError, size_t) {
        ok = !readError && parser->get().result() == http::status::ok;
      });
    });
  };
  stream.Tcp().async_connect(endpoints, [&](beast::error_code connectError, const auto&) {
    if (connectError) return;
    if (!tls) return ask();
    stream.AsyncHandshake(boost::asio::ssl::stream_base::client, [&](beast::error_code handshakeError) {
      if (handshakeError) {
        engine::log::Warn("online: TLS with {} failed: {}", server.Text(),
                          net::TlsFailureText(handshakeError));
        return;
      }
      ask();
    });
  });
  io.run();
  stream.Tcp().socket().close(ec);
  return ok;
}

OnlineServices::OnlineServices(std::string configured, engine::DispatchQueue& mainThread)
    : configured_(std::move(configured)), mainThread_(mainThread) {}

OnlineServices::~OnlineServices() {
  // The thread uses this object, so it must end before any member goes. Its pause notices the flag
  // within about 20 ms, but a check already under way is waited for.
  stopChecks_ = true;
  if (checker_.joinable()) checker_.join();
  backend_.reset();
}

bool OnlineServices::Locate(std::string* whyNot) {
  // A port other than 0 marks the server as found, so repeated calls keep the same client. A
  // failure leaves it 0 and the next call tries again.
  if (address_.port) return true;
  if (!configured_.empty()) {
    auto parsed = ServerAddress::Parse(configured_);
    if (!parsed) {
      if (whyNot) *whyNot = "the server address \"" + configured_ + "\" is not [https://]HOST:PORT";
      return false;
    }
    address_ = *parsed;
  } else {
    embedded::EmbeddedOptions options;
    std::string why;
    embedded_ = embedded::EmbeddedServices::StartOrFind(options, &why);
    if (!embedded_) {
      if (whyNot) *whyNot = why;
      return false;
    }
    address_ = ServerAddress{};
    address_.host = embedded_->Host();
    address_.port = embedded_->Port();
  }
  // Set after both branches, because each of them replaces the whole address.
  address_.caFile = caFile_;
  backendsvc::BackendClientOptions backendOptions;
  backendOptions.caFile = caFile_;
  backend_ = std::make_unique<backendsvc::BackendClient>(address_.HttpBase(), mainThread_, backendOptions);
  return true;
}

std::string OnlineServices::GuestCustomId() {
  auto& store = PlayerPreference::store();
  std::string id = store.GetString(kGuestIdKey);
  // The cut applies to the returned id only; the stored text stays as it is.
  if (!id.empty()) return id.substr(0, kMaxCustomIdChars);
  // A device-bound id: random, made once, kept in the preferences.
  std::random_device entropy;
  static constexpr char kHex[] = "0123456789abcdef";
  id = "guest-";
  // 24 hex digits carry 96 random bits, and the id is 30 characters long with its prefix.
  for (int i = 0; i < 24; ++i)
    id += kHex[entropy() % 16];
  store.SetString(kGuestIdKey, id);
  // Saved before the id is used, so the next run logs in to the same account.
  store.Save();
  return id;
}

// Calls back before returning when already logged in. Otherwise it joins the login that is running
// or starts one.
void OnlineServices::EnsureLoggedIn(std::function<void(bool ok)> done) {
  if (LoggedIn()) {
    if (done) done(true);
    return;
  }
  LogIn([done = std::move(done)](const backendsvc::BackendResult& result) {
    if (done) done(result.ok);
  });
}

void OnlineServices::LogIn(LoginCallback done) {
  // Queued before the loggingIn_ test, so a caller who comes during a login gets that login's
  // result.
  if (done) waiting_.push_back(std::move(done));
  if (loggingIn_) return;
  auto answerAll = [this](const backendsvc::BackendResult& result) {
    // The list is moved out first because a callback may call LogIn again, which would otherwise
    // change the vector while it is being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting)
      w(result);
  };
  std::string why;
  if (!Locate(&why)) {
    engine::log::Warn("online: {}", why);
    backendsvc::BackendResult failed;
    // A server that cannot be located is reported as a BackendResult, so callers handle it like
    // any failed login. They are answered before LogIn returns.
    failed.error = {0, static_cast<int>(backendsvc::BackendErrorCode::kNoConnection), "NoConnection", why, 0};
    answerAll(failed);
    return;
  }
  loggingIn_ = true;
  backend_->LoginWithCustomId(
      GuestCustomId(), true, [this, answerAll](const backendsvc::BackendResult& result) {
        // Cleared before the callbacks run, so one of them can start a new login after a failure.
        loggingIn_ = false;
        if (result.ok) {
          ticket_ = result.data.value("sessionTicket", "");
          playerId_ = result.data.value("playerId", "");
          // A reply without a player id does not overwrite the stored one.
          if (!playerId_.empty()) PlayerPreference::setBackendAccountID(playerId_);
          PlayerPreference::setIsLoggedIn(true);
        } else {
          engine::log::Warn("online: guest login failed ({})", result.error.errorMessage);
        }
        answerAll(result);
      });
}

void OnlineServices::StartHealthChecks(int periodMs) {
  // Does nothing before Locate has succeeded or when the thread already exists.
  if (checker_.joinable() || !address_.port) return;
  const ServerAddress server = address_;
  checker_ = std::thread([this, server, periodMs] {
    // One late answer is a busy server or machine, not a lost one: a table that took it for a lost
    // network stopped playing. The services count as unreachable after three unanswered checks in a row.
    constexpr int kMissesBeforeUnreachable = 3;
    int misses = 0;
    while (!stopChecks_) {
      // One good answer sets the count back to 0. With a period of 5000 ms a check may take 1 s;
      // if each uses all of it, they start at 0, 6 and 12 s and reachable_ turns false at about 13
      // s.
      misses = ServerAnswersHealthCheck(server, std::min(periodMs, 1000)) ? 0 : misses + 1;
      reachable_ = misses < kMissesBeforeUnreachable;
      // Sleeps in short steps so that the destructor does not have to wait out a whole period.
      for (int waited = 0; waited < periodMs && !stopChecks_; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

}  // namespace ruvo
