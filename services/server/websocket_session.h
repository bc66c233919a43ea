// Internal to the server: one accepted WebSocket connection and its send queue.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/wire/maybe_tls_stream.h"
#include "services/metrics/metrics.h"
#include "services/server/connection_registry.h"
#include "services/server/websocket_endpoint.h"
#include "services/server/write_batch.h"

namespace ruvo::services {

class WebSocketSession : public WebSocketConnection,
                         public TrackedConnection,
                         public BatchedWriter,
                         public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(ruvo::net::MaybeTlsStream stream, const WebSocketEndpoint& endpoint,
                   std::shared_ptr<ConnectionRegistry> registry, std::string remoteAddress, std::string path);
  ~WebSocketSession() override;

  void Run(HttpRequest upgrade);

  void Send(std::string message, bool binary) override;
  void SendShared(std::shared_ptr<const std::string> message, bool binary) override;
  void Close(uint16_t code, std::string reason) override;
  uint64_t Id() const override { return id_; }
  const std::string& RemoteAddress() const override { return remoteAddress_; }

  void Shutdown() override;
  void Abandon() override;
  void FlushBatched() override;

 private:
  struct Outgoing {
    std::shared_ptr<const std::string> bytes;
    bool binary;
    // When the frame whose handling sent this arrived (a relayed message); empty for the others.
    std::chrono::steady_clock::time_point inboundAt{};
  };
  void OnAccept(boost::beast::error_code ec, const HttpRequest& upgrade);
  void DoRead();
  void OnRead(boost::beast::error_code ec);
  // Moves the handed-over messages into the queue and has the next write start a little later
  // (FlushBatched), so that what reaches this peer meanwhile joins it.
  void TakeHandedOver();
  // Moves the handed-over messages into the queue; false when none was queued.
  bool Take();
  // Queues one message (false: dropped, the connection is closing); the caller starts the write.
  bool Enqueue(Outgoing message);
  void DoWrite();
  void OnWrite(boost::beast::error_code ec);
  void RequestClose(uint16_t code, std::string reason);
  void StartClose();
  void Finish(const std::string& why);

  boost::beast::websocket::stream<ruvo::net::MaybeTlsStream> ws_;
  boost::beast::flat_buffer buffer_;
  const WebSocketEndpoint& endpoint_;
  std::shared_ptr<ConnectionRegistry> registry_;
  std::string remoteAddress_;
  std::string path_;
  uint64_t id_ = 0;
  std::unique_ptr<WebSocketHandler> handler_;
  // Handed over by SendShared from any thread, taken on the connection's I/O thread; `taking_` only there.
  std::mutex handOverMutex_;
  std::vector<Outgoing> handedOver_;
  bool takePosted_ = false;
  std::vector<Outgoing> taking_;
  std::deque<Outgoing> queue_;
  // The running write: the first `inFlight_` messages of the queue, gathered into one frame and one
  // system call (the queue's elements stay put while it runs, so the views stay valid).
  std::vector<boost::asio::const_buffer> gather_;
  size_t inFlight_ = 0;
  size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool accepted_ = false;  // the handshake's answer is written; before that a close only waits
  bool flushPosted_ = false;
  WriteBatch* writeBatch_ = nullptr;  // its I/O context's, where the endpoint has a write delay
  bool closeStarted_ = false;
  bool finished_ = false;
  std::optional<boost::beast::websocket::close_reason> closeReason_;
  // This endpoint's series in the process's metrics.
  metrics::Counter& received_;
  metrics::Counter& sent_;
  metrics::Gauge& open_;
  metrics::Histogram& relayLatency_;
};

}  // namespace ruvo::services
