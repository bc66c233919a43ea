// TLS on the server's one port (HTTPS and WSS) and the client's certificate checks, with a throwaway
// certificate authority; and the rule that plain TCP listens on loopback only unless allowed.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <future>

#include "platform/net/tls_client.h"
#include "platform/net/websocket_client.h"
#include "services/server/server.h"
#include "support/test_certificates.h"

namespace ruvo::services {
namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class Echo : public WebSocketHandler {
 public:
  explicit Echo(std::shared_ptr<WebSocketConnection> connection) : connection_(std::move(connection)) {}
  void OnMessage(std::string_view message, bool binary) override {
    connection_->Send(std::string(message), binary);
  }
  void OnClose() override {}

 private:
  std::shared_ptr<WebSocketConnection> connection_;
};

// What one WebSocketClient connection did: the first message it got back, or why it closed.
struct WsOutcome {
  bool opened = false;
  std::string echoed;
  std::string closedWhy;
};

WsOutcome EchoOverWebSocket(const std::string& host, uint16_t port, net::WebSocketClient::Options options) {
  net::WebSocketClient client;
  std::promise<WsOutcome> done;
  auto outcome = std::make_shared<WsOutcome>();
  net::WebSocketClient::Callbacks callbacks;
  callbacks.onOpen = [&client, outcome] {
    outcome->opened = true;
    client.Send("over tls");
  };
  callbacks.onMessage = [&client, outcome](std::string message) {
    outcome->echoed = std::move(message);
    client.Close();
  };
  callbacks.onClosed = [&done, outcome](std::string why) {
    outcome->closedWhy = std::move(why);
    done.set_value(*outcome);
  };
  options.connectTimeout = std::chrono::milliseconds(3000);
  client.Connect(host, port, "/echo", options, std::move(callbacks));
  return done.get_future().get();
}

class TlsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(certificates_.Ok()) << "the openssl command could not make test certificates";
    ServerOptions options;
    options.tlsCertFile = certificates_.CertFile();
    options.tlsKeyFile = certificates_.KeyFile();
    options.httpTimeout = std::chrono::milliseconds(2000);
    server_ = std::make_unique<Server>(options);
    server_->Http().Add(http::verb::get, "/healthz", [](const HttpRequest& request, const HttpContext&) {
      return MakeResponse(request, http::status::ok, R"({"status":"ok"})");
    });
    WebSocketEndpoint echo;
    echo.factory = [](std::shared_ptr<WebSocketConnection> connection, const HttpRequest&) {
      return std::make_unique<Echo>(std::move(connection));
    };
    server_->AddWebSocket("/echo", std::move(echo));
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
    ASSERT_TRUE(server_->Tls());
  }
  void TearDown() override {
    if (server_) server_->Stop();
  }

  // GET /healthz over HTTPS, the certificate checked against `caFile` and the name `host`; the status, or
  // 0 with the failure in `why`.
  int HttpsHealth(const std::string& caFile, const std::string& host, std::string* why) {
    std::string problem;
    auto context = net::MakeTlsClientContext(caFile, &problem);
    if (!context) {
      *why = problem;
      return 0;
    }
    asio::io_context io;
    asio::ssl::stream<beast::tcp_stream> stream(io, *context);
    if (!net::ExpectServerName(stream.native_handle(), host)) return 0;
    beast::error_code ec;
    beast::get_lowest_layer(stream).connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->Port()), ec);
    if (!ec) stream.handshake(asio::ssl::stream_base::client, ec);
    if (ec) {
      *why = net::TlsFailureText(ec);
      return 0;
    }
    http::request<http::empty_body> request(http::verb::get, "/healthz", 11);
    request.set(http::field::host, host);
    http::write(stream, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!ec) http::read(stream, buffer, response, ec);
    if (ec) {
      *why = ec.message();
      return 0;
    }
    return static_cast<int>(response.result_int());
  }

  test_support::TestCertificates certificates_;
  std::unique_ptr<Server> server_;
};

TEST_F(TlsServerTest, HttpsAndWssServeAClientThatTrustsTheAuthority) {
  std::string why;
  EXPECT_EQ(HttpsHealth(certificates_.CaFile(), "127.0.0.1", &why), 200) << why;

  net::WebSocketClient::Options options;
  options.tls = true;
  options.caFile = certificates_.CaFile();
  const WsOutcome outcome = EchoOverWebSocket("127.0.0.1", server_->Port(), options);
  EXPECT_TRUE(outcome.opened) << outcome.closedWhy;
  EXPECT_EQ(outcome.echoed, "over tls");
}

// A client never talks to a server it cannot check: another authority, another name, no TLS at all.
TEST_F(TlsServerTest, AClientRefusesACertificateItCannotCheck) {
  struct Case {
    const char* what;
    std::string caFile;
    std::string host;
    bool tls;
    const char* why;  // part of the reason the client gives
  } cases[] = {
      {"signed by another authority", certificates_.OtherCaFile(), "127.0.0.1", true, "not trusted"},
      {"issued for another name", certificates_.CaFile(), "localhost", true, "not trusted"},
      {"plain WebSocket to the TLS port", "", "127.0.0.1", false, ""},
  };
  for (const auto& c : cases) {
    net::WebSocketClient::Options options;
    options.tls = c.tls;
    options.caFile = c.caFile;
    const WsOutcome outcome = EchoOverWebSocket(c.host, server_->Port(), options);
    EXPECT_FALSE(outcome.opened) << c.what;
    EXPECT_NE(outcome.closedWhy.find(c.why), std::string::npos) << c.what << ": " << outcome.closedWhy;
    if (c.tls) {
      std::string why;
      EXPECT_EQ(HttpsHealth(c.caFile, c.host, &why), 0) << c.what;
      EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
  }
  // The server goes on serving the clients that check it.
  std::string why;
  EXPECT_EQ(HttpsHealth(certificates_.CaFile(), "127.0.0.1", &why), 200) << why;
}

TEST(ServerListening, PlainTcpOnlyOnLoopbackAndTlsFilesThatFit) {
  test_support::TestCertificates certificates;
  ASSERT_TRUE(certificates.Ok());
  struct Case {
    const char* what;
    std::string address, cert, key;
    const char* why;  // empty: it starts
  } cases[] = {
      {"plain TCP on every address", "0.0.0.0", "", "", "plain TCP only on a loopback address"},
      {"a key that is not the certificate's", "127.0.0.1", certificates.CertFile(),
       certificates.OtherKeyFile(), "key values mismatch"},
      {"a certificate file that is not there", "127.0.0.1", "/nonexistent/cert.pem", certificates.KeyFile(),
       "cannot use the TLS certificate"},
      {"a certificate without its key", "127.0.0.1", certificates.CertFile(), "", "both"},
      {"plain TCP on loopback", "127.0.0.1", "", "", ""},
  };
  for (const auto& c : cases) {
    ServerOptions options;
    options.address = c.address;
    options.tlsCertFile = c.cert;
    options.tlsKeyFile = c.key;
    Server server(options);
    std::string why;
    const bool started = server.Start(&why);
    EXPECT_EQ(started, std::string(c.why).empty()) << c.what << ": " << why;
    if (!started) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
    server.Stop();
  }
}

}  // namespace
}  // namespace ruvo::services
