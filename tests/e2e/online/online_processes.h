// Real processes for the online tests: ruvo-server on 127.0.0.1 (restartable on its port) and headless
// `ruvo --online` clients whose stdout lines are collected as they come.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ruvo::e2e {

using Clock = std::chrono::steady_clock;

// A child whose stdout is read line by line on a thread.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(SIGKILL); }

  bool Start(const std::vector<std::string>& args, const std::filesystem::path& stderrFile) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = stderrFile.string();
    const pid_t parent = ::getpid();
    // Only async-signal-safe calls between fork and exec (the test has threads).
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child goes with the test process even when no destructor runs (a crash, the runner's
      // time-out): a server left behind would run on for good.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ::dup2(out[1], STDOUT_FILENO);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
      ::close(out[0]);
      pid_ = -1;
      return false;
    }
    reader_ = std::thread([this, fd = out[0]] { Read(fd); });
    return true;
  }

  // Sends `signal` and, for a killing one, waits for the process and its reader.
  void Kill(int signal) {
    if (pid_ > 0) {
      ::kill(pid_, signal);
      if (signal == SIGKILL || signal == SIGTERM) Reap();
    }
    if (pid_ <= 0 && reader_.joinable()) reader_.join();
  }
  void Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  // The exit status once the process ended by itself within `timeout`; nothing otherwise.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (pid_ > 0 && Clock::now() < end) {
      int status = 0;
      if (::wait4(pid_, &status, WNOHANG, &usage_) == pid_) {
        pid_ = -1;
        if (reader_.joinable()) reader_.join();
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ <= 0) return exit_;
    return std::nullopt;
  }

  // The groups (whole match first) of the first line from line `from` on that matches `pattern`,
  // waiting up to `timeout`; nothing when none came.
  std::optional<std::vector<std::string>> WaitForLine(const std::string& pattern,
                                                      std::chrono::milliseconds timeout, size_t from = 0) {
    const std::regex re(pattern);
    const auto end = Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
      for (size_t i = from; i < lines_.size(); ++i) {
        std::smatch m;
        if (std::regex_search(lines_[i], m, re)) return std::vector<std::string>(m.begin(), m.end());
      }
      if (closed_ || Clock::now() >= end) return std::nullopt;
      cv_.wait_until(lock, end);
    }
  }
  // CPU seconds (user + system) the process spent, once it ended.
  double CpuSeconds() const {
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage_.ru_utime) + seconds(usage_.ru_stime);
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  size_t LineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  std::string Transcript() const {
    std::string all;
    for (const auto& l : Lines())
      all += l + "\n";
    return all;
  }

 private:
  void Reap() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_)
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
  }
  void Read(int fd) {
    std::string partial;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      partial.append(buffer, static_cast<size_t>(n));
      size_t eol;
      while ((eol = partial.find('\n')) != std::string::npos) {
        std::lock_guard lock(mutex_);
        lines_.push_back(partial.substr(0, eol));
        partial.erase(0, eol + 1);
        cv_.notify_all();
      }
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    if (!partial.empty()) lines_.push_back(partial);
    closed_ = true;
    cv_.notify_all();
  }

  pid_t pid_ = -1;
  int exit_ = -1;
  rusage usage_{};
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

// ruvo-server with a data directory and a configuration of its own; restartable on the same port.
class OnlineServer {
 public:
  // `extraArgs` follow the usual ones (cluster options, for instance). `port` 0: any free port; a server
  // that must know its port beforehand (to advertise it) is given one, and Port() stays 0 when it could
  // not listen there.
  OnlineServer(const std::filesystem::path& dir, const nlohmann::json& config,
               std::vector<std::string> extraArgs = {}, uint16_t port = 0)
      : dir_(dir), extraArgs_(std::move(extraArgs)) {
    std::filesystem::create_directories(dir_ / "data");
    std::ofstream(dir_ / "server.json") << config.dump();
    Start(port);
  }
  ~OnlineServer() { Stop(SIGTERM); }

  bool Start(uint16_t port) {
    const std::filesystem::path portFile = dir_ / "port";
    std::filesystem::remove(portFile);
    const std::string program = std::string(RUVO_BINARY_DIR) + "/bin/ruvo-server";
    server_ = std::make_unique<Child>();
    std::vector<std::string> args = {program,
                                     "--port",
                                     std::to_string(port),
                                     "--data",
                                     (dir_ / "data").string(),
                                     "--config",
                                     (dir_ / "server.json").string(),
                                     "--port-file",
                                     portFile.string()};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    if (!server_->Start(args, dir_ / "server.err")) return false;
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(portFile);
      int p = 0;
      if (in >> p && p > 0) {
        port_ = static_cast<uint16_t>(p);
        return true;
      }
      // A server that could not start (its port taken, say) has ended: no use waiting for its port file.
      if (server_->Wait(std::chrono::milliseconds(20))) break;
    }
    server_.reset();
    return false;
  }
  void Stop(int signal) {
    if (server_) server_->Kill(signal);
    server_.reset();
  }
  bool Restart() {
    Stop(SIGKILL);
    return Start(port_);
  }
  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // What the server wrote to its stderr (its log), for a failure's message.
  std::string Log() const {
    std::ifstream in(dir_ / "server.err");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> extraArgs_;
  std::unique_ptr<Child> server_;
  uint16_t port_ = 0;
};

// A headless online client; `args` follow `ruvo --headless --bot --online ...`.
inline std::unique_ptr<Child> StartClient(const std::filesystem::path& dir, const std::string& name,
                                          const std::vector<std::string>& args) {
  std::vector<std::string> all = {std::string(RUVO_BINARY_DIR) + "/bin/ruvo", "--headless", "--bot"};
  all.insert(all.end(), args.begin(), args.end());
  auto child = std::make_unique<Child>();
  if (!child->Start(all, dir / (name + ".err"))) return nullptr;
  return child;
}

}  // namespace ruvo::e2e
