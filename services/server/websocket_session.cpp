#include "services/server/websocket_session.h"

#include <spdlog/spdlog.h>

#include <boost/asio/post.hpp>

namespace ruvo::services {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

namespace {
// While an I/O thread runs a handler for a received frame: when that frame arrived. What the handler sends
// meanwhile is a relay of it, and its latency is measured from then to the end of its write.
thread_local std::chrono::steady_clock::time_point handlingFrameFrom{};

// A gathered write's buffers as a sequence that refers to the session's list instead of owning a copy: the
// write's composed operations copy their buffer sequence several times, and each copy of a vector
// allocates. The list stays untouched until the write has ended.
struct GatheredBuffers {
  using value_type = net::const_buffer;
  using const_iterator = const net::const_buffer*;
  const_iterator first;
  const_iterator last;
  const_iterator begin() const { return first; }
  const_iterator end() const { return last; }
};
}  // namespace

WebSocketSession::WebSocketSession(ruvo::net::MaybeTlsStream stream, const WebSocketEndpoint& endpoint,
                                   std::shared_ptr<ConnectionRegistry> registry, std::string remoteAddress,
                                   std::string path)
    : ws_(std::move(stream)),
      endpoint_(endpoint),
      registry_(std::move(registry)),
      remoteAddress_(std::move(remoteAddress)),
      path_(std::move(path)),
      received_(metrics::Registry::Global().CounterOf("ruvo_websocket_messages_received_total",
                                                      "WebSocket messages received", {{"path", path_}})),
      sent_(metrics::Registry::Global().CounterOf(
          "ruvo_websocket_messages_sent_total", "WebSocket messages queued for sending", {{"path", path_}})),
      open_(metrics::Registry::Global().GaugeOf("ruvo_websocket_connections", "Open WebSocket connections",
                                                {{"path", path_}})),
      relayLatency_(metrics::Registry::Global().HistogramOf(
          "ruvo_relay_latency_seconds",
          "From the arrival of a frame to the end of the write of each message its handling sent",
          {{"path", path_}})) {
  open_.Add(1);
  if (endpoint_.writeDelay.count() > 0)
    writeBatch_ = &net::use_service<WriteBatch>(net::query(ws_.get_executor(), net::execution::context));
}

WebSocketSession::~WebSocketSession() {
  open_.Add(-1);
  if (id_ != 0 && !finished_) registry_->Remove(id_);
}

void WebSocketSession::Run(HttpRequest upgrade) {
  id_ = registry_->Add(weak_from_this());
  beast::get_lowest_layer(ws_).expires_never();
  // The WebSocket keeps its own handshake and idle timeouts.
  ws_.next_layer().UseSocketDirectly();
  websocket::stream_base::timeout timeout{};
  timeout.handshake_timeout = std::chrono::seconds(10);
  timeout.idle_timeout = endpoint_.idleTimeout;
  timeout.keep_alive_pings = true;
  ws_.set_option(timeout);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "ruvo-server"); }));
  ws_.read_message_max(endpoint_.maxMessageBytes);
  // A message leaves as one frame: with the header, one gathered write of every queued message it holds.
  ws_.auto_fragment(false);
  auto request = std::make_shared<HttpRequest>(std::move(upgrade));
  ws_.async_accept(
      *request, [self = shared_from_this(), request](beast::error_code ec) { self->OnAccept(ec, *request); });
}

void WebSocketSession::OnAccept(beast::error_code ec, const HttpRequest& upgrade) {
  if (ec) {
    spdlog::warn("websocket {} from {} on {}: handshake failed: {}", id_, remoteAddress_, path_,
                 ec.message());
    finished_ = true;
    registry_->Remove(id_);
    return;
  }
  accepted_ = true;
  handler_ = endpoint_.factory ? endpoint_.factory(shared_from_this(), upgrade) : nullptr;
  if (handler_) {
    spdlog::info("websocket {} open from {} on {}", id_, remoteAddress_, path_);
  } else {
    spdlog::warn("websocket {} from {} on {}: refused by the endpoint", id_, remoteAddress_, path_);
    RequestClose(websocket::close_code::policy_error, "refused");
  }
  // A close asked for while the handshake's answer was still being written (the server stopping).
  if (closeReason_ && !closeStarted_ && !writing_) DoWrite();
  DoRead();
}

void WebSocketSession::DoRead() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
}

void WebSocketSession::OnRead(beast::error_code ec) {
  if (ec) {
    std::string why;
    if (ec == websocket::error::closed) {
      const auto& reason = ws_.reason();
      why = "closed (" + std::to_string(reason.code) +
            (reason.reason.empty() ? "" : " " + std::string(reason.reason.data(), reason.reason.size())) +
            ")";
    } else if (ec == beast::error::timeout) {
      why = "timed out (no frame or pong)";
    } else if (ec == websocket::error::message_too_big) {
      why = "message above " + std::to_string(endpoint_.maxMessageBytes) + " bytes";
    } else {
      why = ec.message();
    }
    Finish(why);
    return;
  }
  received_.Add();
  if (handler_ && !closeStarted_ && !closeReason_) {
    const auto data = buffer_.cdata();
    handlingFrameFrom = std::chrono::steady_clock::now();
    handler_->OnMessage(std::string_view(static_cast<const char*>(data.data()), data.size()),
                        ws_.got_binary());
    handlingFrameFrom = {};
  }
  buffer_.consume(buffer_.size());
  DoRead();
}

void WebSocketSession::Send(std::string message, bool binary) {
  SendShared(std::make_shared<const std::string>(std::move(message)), binary);
}

void WebSocketSession::SendShared(std::shared_ptr<const std::string> message, bool binary) {
  // Messages wait in `handedOver_` until this connection's I/O thread takes them all at once: one post per
  // run of messages instead of one per message, and a run that piles up while that thread is busy (a room's
  // traffic under load) leaves in one write.
  {
    std::lock_guard lock(handOverMutex_);
    handedOver_.push_back({std::move(message), binary, handlingFrameFrom});
    if (takePosted_) return;
    takePosted_ = true;
  }
  // From another thread, a connection that waits before writing anyway joins its thread's batch without
  // waking that thread (unless no batch is due there).
  // (A connection's executor is its I/O context's own, which knows whether this thread runs it.)
  const auto executor = ws_.get_executor();
  const auto* own = executor.target<net::io_context::executor_type>();
  if (writeBatch_ && own && !own->running_in_this_thread()) {
    writeBatch_->AddFromAnyThread(shared_from_this(), executor, endpoint_.writeDelay);
    return;
  }
  net::post(ws_.get_executor(), [self = shared_from_this()] { self->TakeHandedOver(); });
}

void WebSocketSession::TakeHandedOver() {
  if (!Take() || writing_ || flushPosted_) return;
  // The write waits for the endpoint's write delay, or else for one pass of the I/O thread's ready
  // handlers: the messages that reach this peer meanwhile (a move is two calls in a row) leave with it in
  // one write. Over loopback a write completes at once, so without the wait every message cost a system
  // call of its own.
  flushPosted_ = true;
  if (writeBatch_) {
    writeBatch_->Add(shared_from_this(), ws_.get_executor(), endpoint_.writeDelay);
    return;
  }
  net::post(ws_.get_executor(), [self = shared_from_this()] { self->FlushBatched(); });
}

void WebSocketSession::FlushBatched() {
  flushPosted_ = false;
  if (finished_) return;
  Take();
  if (!writing_) DoWrite();
}

bool WebSocketSession::Take() {
  {
    std::lock_guard lock(handOverMutex_);
    taking_.swap(handedOver_);
    takePosted_ = false;
  }
  bool queued = false;
  for (auto& message : taking_)
    queued = Enqueue(std::move(message)) || queued;
  taking_.clear();  // keeps its capacity for the next run
  return queued;
}

bool WebSocketSession::Enqueue(Outgoing message) {
  if (finished_ || closeReason_) return false;
  queuedBytes_ += message.bytes->size();
  if (queuedBytes_ > endpoint_.maxQueuedBytes) {
    spdlog::warn("websocket {} from {}: send queue above {} bytes, closing", id_, remoteAddress_,
                 endpoint_.maxQueuedBytes);
    // Keep only the message in flight; the peer is going anyway.
    while (queue_.size() > (writing_ ? inFlight_ : 0u))
      queue_.pop_back();
    queuedBytes_ = 0;
    RequestClose(websocket::close_code::policy_error, "send queue overflow");
    return false;
  }
  sent_.Add();
  queue_.push_back(std::move(message));
  return true;
}

void WebSocketSession::DoWrite() {
  if (queue_.empty()) {
    if (closeReason_ && !closeStarted_) StartClose();
    return;
  }
  // Binary messages of an endpoint whose frames delimit themselves go together as one message, without
  // copying: the receivers of a room share each message's bytes.
  constexpr size_t kMaxCoalescedBytes = 64 << 10;
  gather_.clear();
  gather_.push_back(net::buffer(*queue_.front().bytes));
  size_t bytes = queue_.front().bytes->size();
  inFlight_ = 1;
  if (endpoint_.coalesceBinary && queue_.front().binary) {
    for (; inFlight_ < queue_.size(); ++inFlight_) {
      const auto& message = queue_[inFlight_];
      if (!message.binary || bytes + message.bytes->size() > kMaxCoalescedBytes) break;
      gather_.push_back(net::buffer(*message.bytes));
      bytes += message.bytes->size();
    }
  }
  writing_ = true;
  ws_.binary(queue_.front().binary);
  ws_.async_write(GatheredBuffers{gather_.data(), gather_.data() + gather_.size()},
                  [self = shared_from_this()](beast::error_code ec, size_t) { self->OnWrite(ec); });
}

void WebSocketSession::OnWrite(beast::error_code ec) {
  writing_ = false;
  for (; inFlight_ > 0 && !queue_.empty(); --inFlight_) {
    queuedBytes_ -= std::min(queuedBytes_, queue_.front().bytes->size());
    if (!ec && queue_.front().inboundAt != std::chrono::steady_clock::time_point{})
      relayLatency_.Observe(std::chrono::steady_clock::now() - queue_.front().inboundAt);
    queue_.pop_front();
  }
  inFlight_ = 0;
  if (ec) {
    if (ec == net::error::broken_pipe || ec == net::error::connection_reset) {
      spdlog::info("websocket {} from {}: peer went away while sending", id_, remoteAddress_);
    } else if (ec != net::error::operation_aborted && ec != websocket::error::closed) {
      spdlog::warn("websocket {} from {}: send failed: {}", id_, remoteAddress_, ec.message());
    }
    queue_.clear();
    queuedBytes_ = 0;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  DoWrite();
}

void WebSocketSession::Close(uint16_t code, std::string reason) {
  net::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)]() mutable {
    // What was sent before leaves before the close frame, though it may still wait for a write batch.
    self->Take();
    self->RequestClose(code, std::move(reason));
  });
}

void WebSocketSession::RequestClose(uint16_t code, std::string reason) {
  if (finished_ || closeReason_) return;
  // Close reasons are limited to 123 bytes by the protocol.
  if (reason.size() > 120) reason.resize(120);
  closeReason_ = websocket::close_reason(static_cast<websocket::close_code>(code), BeastView(reason));
  // The close frame may not overlap the handshake's answer; OnAccept sends it then.
  if (accepted_ && !writing_) DoWrite();
}

void WebSocketSession::StartClose() {
  closeStarted_ = true;
  ws_.async_close(*closeReason_, [self = shared_from_this()](beast::error_code ec) {
    if (ec) {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    }
  });
}

void WebSocketSession::Shutdown() {
  Close(websocket::close_code::going_away, "server stopping");
}

void WebSocketSession::Abandon() {
  if (finished_) return;
  Finish("server stopped");
}

void WebSocketSession::Finish(const std::string& why) {
  if (finished_) return;
  finished_ = true;
  queue_.clear();
  if (handler_) {
    spdlog::info("websocket {} from {} on {} closed: {}", id_, remoteAddress_, path_, why);
    auto handler = std::move(handler_);
    handler->OnClose();
  }
  registry_->Remove(id_);
}

}  // namespace ruvo::services
