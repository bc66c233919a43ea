// A throwaway PostgreSQL cluster for tests: initdb in a temporary directory, one server on 127.0.0.1 at a
// free port, gone with the object (and with the test process: the server gets SIGKILL when its parent
// dies). PostgreSQL refuses to run as root, so as root the cluster belongs to the unprivileged "postgres"
// user that Debian's postgresql package creates. Available() is false, with the reason in WhyNot(), when
// the binaries or that user are missing.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "free_port.h"

namespace ruvo::test_support {

class PostgresCluster {
 public:
  PostgresCluster() {
    namespace fs = std::filesystem;
    const fs::path bin = FindBinaries();
    if (bin.empty()) {
      whyNot_ = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin)";
      return;
    }
    if (::geteuid() == 0) {
      const passwd* user = ::getpwnam("postgres");
      if (!user) {
        whyNot_ = "running as root and there is no \"postgres\" user to run PostgreSQL as";
        return;
      }
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
    }
    char pattern[] = "/tmp/ruvo-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
      whyNot_ = "no temporary directory";
      return;
    }
    dir_ = pattern;
    if (uid_ != 0 && ::chown(dir_.c_str(), uid_, gid_) != 0) {
      whyNot_ = "cannot hand the cluster's directory to the postgres user";
      return;
    }
    const std::string data = (dir_ / "data").string();
    if (Run({(bin / "initdb").string(), "-D", data, "-U", "ruvo", "-A", "trust", "-E", "UTF8", "--no-sync",
             "--no-instructions", "--locale=C"},
            dir_ / "initdb.log") != 0) {
      // The directory goes with the object, so the reason travels in the message.
      whyNot_ = "initdb failed: " + Tail(dir_ / "initdb.log");
      return;
    }
    // Another process may take the free port between the look and the bind: then try another.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      port_ = FreePort();
      if (!StartServer((bin / "postgres").string(), data)) pid_ = -1;
    }
    if (pid_ <= 0) whyNot_ = "the PostgreSQL server did not start: " + Tail(dir_ / "server.log");
  }

  ~PostgresCluster() {
    Stop();
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // Whether this machine can run a throwaway cluster at all (the binaries, and the user to run them as
  // when the test runs as root): where it can, a cluster that does not start is a failure, not a skip.
  static bool Installed() { return !FindBinaries().empty() && (::geteuid() != 0 || ::getpwnam("postgres")); }

  bool Available() const { return pid_ > 0; }
  const std::string& WhyNot() const { return whyNot_; }
  int Port() const { return port_; }

  // The URI of database `name` on this cluster.
  std::string Url(const std::string& name) const {
    return "postgresql://ruvo@127.0.0.1:" + std::to_string(port_) + "/" + name;
  }

  // Creates an empty database (a name of lower-case letters, digits and '_'); false when it cannot.
  bool CreateDatabase(const std::string& name) const {
    return Execute("postgres", "CREATE DATABASE " + name);
  }

  // Runs one SQL command on database `name`; false when it fails.
  bool Execute(const std::string& name, const std::string& sql) const {
    PGconn* c = PQconnectdb(Url(name).c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
      PQclear(r);
    }
    PQfinish(c);
    return ok;
  }

  // The first column of the first row of a query on database `name`; empty when it fails or finds nothing.
  std::string Query(const std::string& name, const std::string& sql) const {
    PGconn* c = PQconnectdb(Url(name).c_str());
    std::string value;
    if (PQstatus(c) == CONNECTION_OK) {
      PGresult* r = PQexec(c, sql.c_str());
      if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
      PQclear(r);
    }
    PQfinish(c);
    return value;
  }

  // Stops the server at once (no shutdown checkpoint); connections break.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGQUIT);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static std::filesystem::path FindBinaries() {
    namespace fs = std::filesystem;
    if (const char* bin = std::getenv("RUVO_PG_BIN"); bin && fs::exists(fs::path(bin) / "initdb")) return bin;
    fs::path best;
    std::error_code ec;
    for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", ec)) {
      const fs::path bin = version.path() / "bin";
      if (fs::exists(bin / "initdb") && fs::exists(bin / "postgres") && bin > best) best = bin;
    }
    return best;
  }

  // In the child: the cluster's user (PostgreSQL refuses root), its output to `log`, and death with the
  // test process (set after the change of user, which clears it).
  void BecomeServerChild(const std::filesystem::path& log) const {
    if (uid_ != 0 && (::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(126);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) ::_exit(1);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
  }

  // The last lines of a log, on one line.
  static std::string Tail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
      out += (out.empty() ? "" : " | ") + lines[i];
    return out.empty() ? "(no output)" : out;
  }

  static std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
  }

  // Runs a program as the cluster's user and returns its exit status.
  int Run(std::vector<std::string> args, const std::filesystem::path& log) const {
    auto argv = Argv(args);
    const pid_t pid = ::fork();
    if (pid == 0) {
      BecomeServerChild(log);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }

  bool StartServer(const std::string& program, const std::string& data) {
    // No Unix socket (its default directory may not be writable), no fsync: a test cluster need not
    // survive a power cut, only the death of the programs that use it.
    std::vector<std::string> args = {program,
                                     "-D",
                                     data,
                                     "-p",
                                     std::to_string(port_),
                                     "-c",
                                     "listen_addresses=127.0.0.1",
                                     "-c",
                                     "unix_socket_directories=",
                                     "-c",
                                     "fsync=off",
                                     "-c",
                                     "max_connections=300",
                                     "-c",
                                     "shared_buffers=16MB"};
    auto argv = Argv(args);
    pid_ = ::fork();
    if (pid_ == 0) {
      BecomeServerChild(dir_ / "server.log");
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    const std::string probe = "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=postgres user=ruvo";
    for (int i = 0; i < 600; ++i) {
      if (PQping(probe.c_str()) == PQPING_OK) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;  // it gave up (the port was taken)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    return false;
  }

  std::filesystem::path dir_;
  std::string whyNot_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace ruvo::test_support
