// A blocking Redis connection (hiredis) for the services of a cluster node: one command at a time under a
// mutex, binary-safe arguments, a fresh connection after any failure. Redis on loopback answers in tens of
// microseconds, and the callers use it for joins, creations and directory upkeep, never per RPC.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace ruvo::cluster {

// "redis://HOST:PORT" (port 6379 when left out). False with a reason for anything else.
bool ParseRedisUrl(const std::string& url, std::string* host, uint16_t* port, std::string* whyNot);
// "HOST:PORT" as given to --advertise.
bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port);

// One Redis reply as a tree: nil, integer, string (also status), error, array.
struct RedisReply {
  enum class Kind { kNil, kInteger, kString, kError, kArray };
  Kind kind = Kind::kNil;
  long long integer = 0;
  std::string text;  // strings, statuses and errors
  std::vector<RedisReply> items;

  bool Ok() const { return kind != Kind::kError; }
};

class RedisConnection {
 public:
  RedisConnection(std::string host, uint16_t port,
                  std::chrono::milliseconds timeout = std::chrono::seconds(2));
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Thread-safe. Nothing when Redis could not be reached or the connection broke (it is opened anew on
  // the next command); an error reply is a reply.
  std::optional<RedisReply> Command(const std::vector<std::string>& args);
  // EVAL of a Lua script with no KEYS (the scripts name their keys themselves: one Redis, no cluster).
  std::optional<RedisReply> Eval(const std::string& script, const std::vector<std::string>& args);

  const std::string& Host() const { return host_; }
  uint16_t Port() const { return port_; }

 private:
  bool EnsureConnected();
  void Drop();

  std::string host_;
  uint16_t port_;
  std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  redisContext* context_ = nullptr;
  std::chrono::steady_clock::time_point lastFailureLog_{};
};

}  // namespace ruvo::cluster
