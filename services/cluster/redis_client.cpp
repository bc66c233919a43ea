/*
 * Parses Redis addresses and runs blocking commands over one hiredis connection that is opened on
 * first use. Command takes the mutex, has EnsureConnected open the connection if there is none,
 * sends the arguments and copies the answer into a RedisReply tree. Any broken exchange drops the
 * context, so the next attempt starts on a fresh one. Eval merely builds an argument list for
 * Command.
 */
#include "services/cluster/redis_client.h"

#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>

#include <charconv>

namespace ruvo::cluster {

namespace {

// Copies the whole tree, recursing into arrays, so the caller can free the hiredis reply straight
// away. A type not named here, nil among them, leaves the default kNil.
RedisReply Convert(const redisReply* reply) {
  RedisReply out;
  switch (reply->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::kInteger;
      out.integer = reply->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::kString;
      // Assigned with its length, so a value with zero bytes inside arrives whole.
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::kError;
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::kArray;
      out.items.reserve(reply->elements);
      for (size_t i = 0; i < reply->elements; ++i)
        out.items.push_back(Convert(reply->element[i]));
      break;
    default:
      break;
  }
  return out;
}

// The number must fill the whole text: "6379" passes, while "6379x", "", "-1", "0" and "65536"
// fail. The port is written on success only.
bool ParsePort(std::string_view text, uint16_t* port) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port) {
  // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:6379"
  // gives host "::1" and port 6379.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  // An IPv6 literal is written in brackets beside a port; resolvers want it without them.
  if (host->size() > 2 && host->front() == '[' && host->back() == ']')
    *host = host->substr(1, host->size() - 2);
  return ParsePort(std::string_view(text).substr(colon + 1), port);
}

bool ParseRedisUrl(const std::string& url, std::string* host, uint16_t* port, std::string* whyNot) {
  static constexpr std::string_view kScheme = "redis://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) {
    *whyNot = "the Redis address must look like redis://HOST:PORT";
    return false;
  }
  std::string rest = url.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find_first_of("/@?") != std::string::npos || rest.empty()) {
    *whyNot = "the Redis address must be redis://HOST:PORT, without user, database or options";
    return false;
  }
  if (rest.find(':') == std::string::npos) {
    *host = rest;
    *port = 6379;
    return true;
  }
  if (!ParseHostPort(rest, host, port)) {
    *whyNot = "the Redis port must be a number from 1 to 65535";
    return false;
  }
  return true;
}

RedisConnection::RedisConnection(std::string host, uint16_t port, std::chrono::milliseconds timeout)
    : host_(std::move(host)), port_(port), timeout_(timeout) {}

RedisConnection::~RedisConnection() {
  Drop();
}

void RedisConnection::Drop() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

// The caller must hold the mutex, as Command does, because this replaces the shared context.
bool RedisConnection::EnsureConnected() {
  if (context_) return true;
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout_.count() / 1000);
  // The remainder goes into microseconds: 2500 ms becomes 2 s and 500000 us.
  tv.tv_usec = static_cast<suseconds_t>((timeout_.count() % 1000) * 1000);
  context_ = redisConnectWithTimeout(host_.c_str(), port_, tv);
  // The connect limit covers connecting only; redisSetTimeout puts the same limit on later reads
  // and writes, so a silent Redis cannot block a command forever.
  if (context_ && !context_->err && redisSetTimeout(context_, tv) == REDIS_OK) return true;
  const auto now = std::chrono::steady_clock::now();
  // While Redis is down every command ends up here, so the log gets at most one line in ten
  // seconds per connection.
  if (now - lastFailureLog_ > std::chrono::seconds(10)) {
    lastFailureLog_ = now;
    spdlog::error("redis {}:{}: cannot connect: {}", host_, port_, context_ ? context_->errstr : "no memory");
  }
  Drop();
  return false;
}

std::optional<RedisReply> RedisConnection::Command(const std::vector<std::string>& args) {
  // These pointers refer into `args`, which outlives the call. The separate lengths let arguments
  // hold spaces, newlines or zero bytes.
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  argv.reserve(args.size());
  lengths.reserve(args.size());
  for (const auto& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  // Held through connecting, sending and the retry, so concurrent callers queue up and each reads
  // the reply to its own command.
  std::lock_guard lock(mutex_);
  // One retry on a fresh connection: Redis may have closed an idle one, or restarted.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!EnsureConnected()) return std::nullopt;
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    if (reply) {
      RedisReply out = Convert(reply);
      freeReplyObject(reply);
      // An error reply is logged but still returned, without a retry: the connection works, and
      // callers tell it apart by its kind.
      if (!out.Ok()) spdlog::warn("redis: {} answered {}", args.empty() ? "" : args[0], out.text);
      return out;
    }
    spdlog::warn("redis {}:{}: connection lost: {}", host_, port_, context_->errstr);
    Drop();
  }
  return std::nullopt;
}

std::optional<RedisReply> RedisConnection::Eval(const std::string& script,
                                                const std::vector<std::string>& args) {
  std::vector<std::string> command;
  command.reserve(args.size() + 3);
  command.push_back("EVAL");
  command.push_back(script);
  // Zero keys means that everything after it reaches the script as ARGV: with args {"a", "b"},
  // ARGV[1] is "a".
  command.push_back("0");
  command.insert(command.end(), args.begin(), args.end());
  return Command(command);
}

}  // namespace ruvo::cluster
