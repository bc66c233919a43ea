/*
 * Carries chat requests and events between the game and a WebSocket that speaks MessagePack maps,
 * each keyed by an integer "op". Outgoing calls build one map and pass it through Send; incoming
 * bytes are decoded in the socket callback, posted to the main thread and routed by Dispatch to
 * the listener. The connection state and user id change only in those posted steps, so they need
 * no lock. A shared life flag lets steps still queued when the client goes away do nothing.
 */
#include "platform/chat/chat_client.h"

namespace ruvo::chat {
namespace op = wire::chat;
using nlohmann::json;

namespace {

// Percent-encodes each byte outside the unreserved set as two upper-case hex digits, so a ticket
// holding '&' or '+' can't break the query apart: '+' is 0x2B, high half 2, low half 11, giving
// "%2B". Multi-byte UTF-8 is encoded byte by byte.
std::string UrlEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and a negative c would index
  // outside kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A missing field and one of another type both give an empty string, so a malformed frame can't
// make get throw.
std::string Text(const json& frame, const char* field) {
  auto it = frame.find(field);
  return it != frame.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> Names(const json& frame, const char* field) {
  std::vector<std::string> out;
  auto it = frame.find(field);
  if (it == frame.end() || !it->is_array()) return out;
  for (const auto& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace

// The flag lives on the heap because queued closures may outlast the client.
ChatClient::ChatClient(engine::DispatchQueue& mainThread, ChatListener listener)
    : mainThread_(mainThread), listener_(std::move(listener)), alive_(std::make_shared<bool>(true)) {}

ChatClient::~ChatClient() {
  *alive_ = false;
}

void ChatClient::Connect(const std::string& host, uint16_t port, const std::string& appId,
                         const std::string& ticket, bool tls, const std::string& caFile) {
  // The handshake carries the ticket in the query: the WebSocket client sets no custom headers, and the
  // server never logs a query string.
  const std::string path =
      std::string(op::kPath) + "?app=" + UrlEncode(appId) + "&ticket=" + UrlEncode(ticket);
  net::WebSocketClient::Options options;
  options.idleTimeout = std::chrono::seconds(30);
  options.maxMessageBytes = 64 * 1024;
  options.tls = tls;
  options.caFile = caFile;
  net::WebSocketClient::Callbacks callbacks;
  // The closures hold their own reference to the flag; reading it through this would touch a
  // destroyed client.
  auto alive = alive_;
  callbacks.onMessage = [this, alive](std::string message) {
    // The last two arguments demand that the whole message is consumed and turn off exceptions.
    // Bad input yields a discarded value, which is no object and is dropped below.
    json frame = json::from_msgpack(message.begin(), message.end(), true, false);
    if (!frame.is_object()) return;
    mainThread_.Post([this, alive, frame = std::move(frame)] {
      if (*alive) Dispatch(frame);
    });
  };
  callbacks.onClosed = [this, alive](std::string why) {
    mainThread_.Post([this, alive, why = std::move(why)] {
      if (!*alive) return;
      // Cleared before the callback, so a listener asking Connected() there already gets false.
      // The user id keeps its last value.
      connected_ = false;
      if (listener_.onDisconnected) listener_.onDisconnected(why);
    });
  };
  socket_.Connect(host, port, path, options, std::move(callbacks));
}

void ChatClient::Disconnect() {
  socket_.Close();
}

void ChatClient::Send(const json& frame) {
  auto bytes = json::to_msgpack(frame);
  socket_.Send(std::string(bytes.begin(), bytes.end()));
}

void ChatClient::Subscribe(const std::vector<std::string>& channels) {
  Send({{"op", op::kSubscribe}, {"channels", channels}});
}
void ChatClient::Unsubscribe(const std::vector<std::string>& channels) {
  Send({{"op", op::kUnsubscribe}, {"channels", channels}});
}
void ChatClient::Publish(const std::string& channel, const std::string& message) {
  Send({{"op", op::kPublish}, {"channel", channel}, {"message", message}});
}
void ChatClient::SendPrivateMessage(const std::string& to, const std::string& message) {
  Send({{"op", op::kSendPrivate}, {"to", to}, {"message", message}});
}
void ChatClient::AddFriends(const std::vector<std::string>& userIds) {
  Send({{"op", op::kAddFriends}, {"users", userIds}});
}
void ChatClient::RemoveFriends(const std::vector<std::string>& userIds) {
  Send({{"op", op::kRemoveFriends}, {"users", userIds}});
}
void ChatClient::SetOnlineStatus(int status, const std::string& message) {
  Send({{"op", op::kSetStatus}, {"status", status}, {"message", message}});
}

void ChatClient::Dispatch(const json& frame) {
  auto code = frame.find("op");
  // True for signed and unsigned numbers alike, which matters because MessagePack decodes positive
  // integers as unsigned.
  if (code == frame.end() || !code->is_number_integer()) return;
  switch (code->get<int>()) {
    case op::kWelcome:
      // State is set before the callback, so onConnected can already read UserId() and send.
      connected_ = true;
      userId_ = Text(frame, "userId");
      if (listener_.onConnected) listener_.onConnected();
      return;
    case op::kSubscribed: {
      std::vector<bool> results;
      // An entry that is no boolean counts as false instead of being skipped, so later results
      // keep their positions.
      if (auto r = frame.find("results"); r != frame.end() && r->is_array())
        for (const auto& v : *r)
          results.push_back(v.is_boolean() && v.get<bool>());
      if (listener_.onSubscribed) listener_.onSubscribed(Names(frame, "channels"), results);
      return;
    }
    case op::kUnsubscribed:
      if (listener_.onUnsubscribed) listener_.onUnsubscribed(Names(frame, "channels"));
      return;
    case op::kChannelMessage:
      if (listener_.onChannelMessage)
        listener_.onChannelMessage(Text(frame, "channel"), Text(frame, "sender"), Text(frame, "message"));
      return;
    case op::kPrivateMessage:
      if (listener_.onPrivateMessage)
        listener_.onPrivateMessage(Text(frame, "sender"), Text(frame, "to"), Text(frame, "message"));
      return;
    case op::kStatusUpdate: {
      auto status = frame.find("status");
      auto got = frame.find("gotMessage");
      // A missing or mistyped status arrives as 0 and a missing gotMessage as false.
      if (listener_.onStatusUpdate)
        listener_.onStatusUpdate(
            Text(frame, "user"),
            status != frame.end() && status->is_number_integer() ? status->get<int>() : 0,
            got != frame.end() && got->is_boolean() && got->get<bool>(), Text(frame, "message"));
      return;
    }
    case op::kError: {
      auto c = frame.find("code");
      if (listener_.onError)
        listener_.onError(c != frame.end() && c->is_number_integer() ? c->get<int>() : 0,
                          Text(frame, "message"));
      return;
    }
    default:
      return;  // kPong and ops of newer servers
  }
}

}  // namespace ruvo::chat
