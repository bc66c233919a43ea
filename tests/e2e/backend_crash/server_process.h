// Runs the real ruvo-server program as a child process on 127.0.0.1 and talks HTTP to it.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ruvo::e2e {

// A test's own directory under /tmp, empty at the start and removed at the end. Declared before the
// servers that write into it, it goes after they have stopped: removing it under a running server fails
// with "Directory not empty" when the server writes a file meanwhile.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ServerProcess {
 public:
  // Starts ruvo-server on an ephemeral port with `dataDir`, `configFile` and `extraArgs`; waits until it
  // listens.
  ServerProcess(const std::filesystem::path& dataDir, const std::filesystem::path& configFile,
                const std::vector<std::string>& extraArgs = {}) {
    const std::string program = std::string(RUVO_BINARY_DIR) + "/bin/ruvo-server";
    const std::filesystem::path portFile = dataDir / "port";
    std::filesystem::remove(portFile);
    std::vector<std::string> args = {
        program,       "--port",         "0", "--data", dataDir.string(), "--config", configFile.string(),
        "--port-file", portFile.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    // The server dies with the test: a test that crashes or is killed leaves no server holding the test
    // runner's output pipe open.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() == 1) ::_exit(1);
      ::execve(program.c_str(), argv.data(), environ);
      ::_exit(127);
    }
    for (int i = 0; i < 300 && pid_ > 0; ++i) {
      std::ifstream in(portFile);
      if (in >> port_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  uint16_t Port() const { return port_; }
  bool Running() const { return pid_ > 0 && port_ != 0; }
  void KillHard() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// One keep-alive HTTP connection; Post returns the status (0 when the connection failed) and the body.
class HttpSession {
 public:
  explicit HttpSession(uint16_t port) : port_(port), stream_(io_) {}

  std::pair<int, nlohmann::json> Post(const std::string& path, const nlohmann::json& body,
                                      const std::string& ticket = "") {
    namespace http = boost::beast::http;
    boost::beast::error_code ec;
    if (!connected_) {
      stream_.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
      if (ec) return {0, nullptr};
      connected_ = true;
    }
    http::request<http::string_body> request(http::verb::post, path, 11);
    request.set(http::field::host, "127.0.0.1");
    if (!ticket.empty()) request.set(http::field::authorization, "Bearer " + ticket);
    request.body() = body.dump();
    request.prepare_payload();
    http::write(stream_, request, ec);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!ec) http::read(stream_, buffer, response, ec);
    if (ec) {
      connected_ = false;
      stream_.socket().close(ec);
      return {0, nullptr};
    }
    return {static_cast<int>(response.result_int()), nlohmann::json::parse(response.body(), nullptr, false)};
  }

 private:
  uint16_t port_;
  boost::asio::io_context io_;
  boost::beast::tcp_stream stream_;
  bool connected_ = false;
};

}  // namespace ruvo::e2e
