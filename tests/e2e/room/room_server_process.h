// The ruvo-server program as a child process on 127.0.0.1 with a configuration of the test's choosing,
// optionally under a lower open-files limit, its log in a file the test can read.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ruvo::e2e {

inline const std::string kRoomSecret = "room-e2e-secret-0123456789abcdef";

struct OpenFilesLimit {
  rlim_t soft;
  rlim_t hard;
};

class RoomServerProcess {
 public:
  // `roomSection` is the JSON of the configuration's "room" object.
  // `extraArgs` go after the usual ones (cluster options, for instance).
  explicit RoomServerProcess(const std::string& name, const std::string& roomSection = "{}",
                             std::optional<OpenFilesLimit> files = std::nullopt,
                             const std::vector<std::string>& extraArgs = {}) {
    dir_ =
        std::filesystem::temp_directory_path() / ("ruvo-room-e2e-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "config.json")
        << R"({"auth": {"secret": ")" << kRoomSecret << R"("}, "room": )" << roomSection << "}";
    const std::string program = std::string(RUVO_BINARY_DIR) + "/bin/ruvo-server";
    std::vector<std::string> args = {program,
                                     "--port",
                                     "0",
                                     "--data",
                                     (dir_ / "data").string(),
                                     "--config",
                                     (dir_ / "config.json").string(),
                                     "--port-file",
                                     (dir_ / "port").string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logPath = (dir_ / "log").string();
    // Only async-signal-safe calls between fork and exec.
    pid_ = ::fork();
    if (pid_ == 0) {
      if (files) {
        rlimit limit{files->soft, files->hard};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    for (int i = 0; i < 1000 && pid_ > 0 && port_ == 0; ++i) {
      std::ifstream in(dir_ / "port");
      if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RoomServerProcess() {
    Stop();
    std::filesystem::remove_all(dir_);
  }
  RoomServerProcess(const RoomServerProcess&) = delete;
  RoomServerProcess& operator=(const RoomServerProcess&) = delete;

  // SIGTERM; the exit status, or -1 when it had to be killed.
  int Stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return status_ = -1;
  }
  uint16_t Port() const { return port_; }
  // Ends the process at once, as a crash or a lost machine would.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t Pid() const { return pid_; }
  std::string Log() const {
    std::ifstream in(dir_ / "log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Lines of the log that contain `text`.
  size_t LogLinesWith(const std::string& text) const {
    std::ifstream in(dir_ / "log");
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
      count += line.find(text) != std::string::npos;
    return count;
  }
  // User and system CPU time the process has used so far.
  std::chrono::milliseconds CpuTime() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces, so start after its closing parenthesis).
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoll(field);
      if (i == 15) {
        stime = std::stoll(field);
        break;
      }
    }
    return std::chrono::milliseconds((utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK));
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  int status_ = -1;
};

}  // namespace ruvo::e2e
