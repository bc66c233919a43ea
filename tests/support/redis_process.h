// A throwaway redis-server on 127.0.0.1 for tests of a cluster of nodes: its own directory, no
// persistence, a free port, gone with the object. Available() is false (and the test skips) where
// redis-server is not installed.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "free_port.h"

namespace ruvo::test {

inline constexpr const char* kRedisServer = "/usr/bin/redis-server";

class RedisProcess {
 public:
  static bool Installed() { return ::access(kRedisServer, X_OK) == 0; }

  explicit RedisProcess(const std::string& name) {
    dir_ = std::filesystem::temp_directory_path() / ("ruvo-redis-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // A port another process takes between the probe and redis-server's bind only costs another try.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
      const uint16_t port = test_support::FreePort();
      if (port != 0 && Launch(port)) port_ = port;
    }
  }
  ~RedisProcess() {
    Stop();
    std::filesystem::remove_all(dir_);
  }
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  bool Running() const { return port_ != 0; }
  uint16_t Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static bool Answers(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    timeval wait{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (ok) {
      static constexpr char kPing[] = "PING\r\n";
      char reply[8] = {};
      ok = ::write(fd, kPing, sizeof kPing - 1) == sizeof kPing - 1 && ::read(fd, reply, 5) == 5 &&
           std::string(reply, 5) == "+PONG";
    }
    ::close(fd);
    return ok;
  }

  bool Launch(uint16_t port) {
    const std::string portText = std::to_string(port), dir = dir_.string(), log = (dir_ / "log").string();
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Gone with the test process even when no destructor runs (a crash, the runner's time-out).
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(kRedisServer, kRedisServer, "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
              "--appendonly", "no", "--dir", dir.c_str(), "--daemonize", "no", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 500; ++i) {
      if (Answers(port)) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    return false;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace ruvo::test
