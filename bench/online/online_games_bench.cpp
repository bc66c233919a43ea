// ruvo-online-bench: whole online games per second for one table of headless clients against one real
// ruvo-server on 127.0.0.1, and the CPU each process spends per game.
//   ruvo-online-bench [--games K] [--players N] [--time-scale X] [--seed S] [--bin DIR] [--keep DIR]
// It starts ruvo-server on a free port with a fresh data directory, then N clients
// `ruvo --headless --bot --online random --players N --games K --time-scale X --trace` that meet in one
// random room, waits for them and checks that every client reached K results and that the clients of a
// table printed the same hash for each of its games (the trace names the room of each result). CPU times
// are the children's own (wait4), the server's is read from /proc between its start and the end of the
// last client, so its start and stop are not counted. A failed run keeps its directory. Run it under
// `taskset -c 0,1` to see the table on two cores. The last line is exactly:
//   players=N games=K cpus=C wall_s=W games_per_s=G steady_games_per_s=S client_cpu_s_per_game=P
//   client_core_share=R server_cpu_s_per_game=Q desyncs=D failed=F
// (one line; F counts the games, over all clients, that did not reach a result; the exit status is 0
// when every check held).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Line {
  Clock::time_point at;
  std::string text;
};

// A child process whose stdout lines are kept with the moment each arrived.
class Process {
 public:
  ~Process() {
    if (reader_.joinable()) reader_.join();
  }
  bool Start(const std::vector<std::string>& args, const fs::path& stderrFile) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      pid_ = -1;
      return false;
    }
    reader_ = std::thread([this, fd = out[0]] { Read(fd); });
    return true;
  }
  // Waits for the end of the process; its exit status (128 + signal when killed) and its own CPU seconds.
  int Wait() {
    int status = 0;
    struct rusage usage {};
    if (pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) {
      cpuSeconds_ = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ended_ = Clock::now();
    }
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    return exit_;
  }
  void Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  // User and system seconds so far, while the process runs.
  double CpuSecondsSoFar() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
  }
  pid_t Pid() const { return pid_; }
  double CpuSeconds() const { return cpuSeconds_; }
  Clock::time_point Ended() const { return ended_; }
  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  static double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
  void Read(int fd) {
    std::string partial;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      const auto now = Clock::now();
      partial.append(buffer, size_t(n));
      size_t eol;
      while ((eol = partial.find('\n')) != std::string::npos) {
        std::lock_guard lock(mutex_);
        lines_.push_back({now, partial.substr(0, eol)});
        partial.erase(0, eol + 1);
      }
    }
    ::close(fd);
  }

  pid_t pid_ = -1;
  int exit_ = -1;
  double cpuSeconds_ = 0;
  Clock::time_point ended_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

struct GameResult {
  std::string hash;
  int desyncs = 0;
  std::string room;  // the room the client sat in at that result
  int inRoom = 0;    // the how-manieth result of this client in that room (1, 2, ...)
  Clock::time_point at;
};

// The "game G seats=N hash=H desyncs=D" lines of one client by game number, each with the room the
// client's trace last named ("joined room R as actor ...", "rejoined room R ...").
std::map<int, GameResult> GameResults(const Process& client) {
  static const std::regex game(R"(^game (\d+) seats=\d+ hash=([0-9a-f]+) desyncs=(\d+)$)");
  static const std::regex joined(R"(^(?:re)?joined room (\S+) as actor \d+)");
  std::map<int, GameResult> out;
  std::map<std::string, int> resultsInRoom;
  std::string room;
  for (const auto& line : client.Lines()) {
    std::smatch m;
    if (std::regex_search(line.text, m, joined)) {
      room = m[1];
    } else if (std::regex_match(line.text, m, game)) {
      out[std::stoi(m[1])] = {m[2], std::stoi(m[3]), room, ++resultsInRoom[room], line.at};
    }
  }
  return out;
}

fs::path OwnDirectory() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

int CpusAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

std::optional<int> WaitForPort(const fs::path& file, std::chrono::seconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::ifstream in(file);
    int port = 0;
    if (in >> port && port > 0) return port;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Online games per second for one table of headless clients against one ruvo-server"};
  int games = 10, players = 4, timeoutSeconds = 900;
  double timeScale = 50;
  unsigned seed = 100;
  std::string bin = OwnDirectory().string(), keep;
  cli.add_option("--games", games, "Games the table plays")->check(CLI::Range(1, 1000));
  cli.add_option("--players", players, "Clients, all seeking one random room of this many seats")
      ->check(CLI::Range(2, 4));
  cli.add_option("--time-scale", timeScale, "The clients' --time-scale");
  cli.add_option("--seed", seed, "Client i plays with seed S + i");
  cli.add_option("--bin", bin, "Directory of ruvo and ruvo-server (default: this program's)");
  cli.add_option("--keep", keep, "Keep the server's data and every process's stderr in this directory");
  cli.add_option("--timeout", timeoutSeconds, "Real seconds before the clients are stopped as failed");
  CLI11_PARSE(cli, argc, argv);

  fs::path dir;
  if (keep.empty()) {
    std::string pattern = (fs::temp_directory_path() / "ruvo-online-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    dir = pattern;
  } else {
    dir = keep;
    fs::remove_all(dir);
  }
  fs::create_directories(dir / "data");
  std::ofstream(dir / "server.json") << R"({"log_level": "warn"})";

  Process server;
  if (!server.Start(
          {(fs::path(bin) / "ruvo-server").string(), "--port", "0", "--data", (dir / "data").string(),
           "--config", (dir / "server.json").string(), "--port-file", (dir / "port").string()},
          dir / "server.err")) {
    std::fprintf(stderr, "could not start %s/ruvo-server\n", bin.c_str());
    return 2;
  }
  const auto port = WaitForPort(dir / "port", std::chrono::seconds(10));
  if (!port) {
    std::fprintf(stderr, "ruvo-server wrote no port\n");
    server.Signal(SIGKILL);
    server.Wait();
    return 2;
  }
  const double serverCpuAtStart = server.CpuSecondsSoFar();

  const auto started = Clock::now();
  std::vector<std::unique_ptr<Process>> clients;
  for (int i = 0; i < players; ++i) {
    auto client = std::make_unique<Process>();
    const std::vector<std::string> args = {(fs::path(bin) / "ruvo").string(),
                                           "--headless",
                                           "--bot",
                                           "--online",
                                           "random",
                                           "--players",
                                           std::to_string(players),
                                           "--games",
                                           std::to_string(games),
                                           "--time-scale",
                                           std::to_string(timeScale),
                                           "--seed",
                                           std::to_string(seed + unsigned(i)),
                                           "--server",
                                           "127.0.0.1:" + std::to_string(*port),
                                           "--trace"};
    if (!client->Start(args, dir / ("client" + std::to_string(i) + ".err"))) {
      std::fprintf(stderr, "could not start %s/ruvo\n", bin.c_str());
      return 2;
    }
    clients.push_back(std::move(client));
  }

  // A table that hangs is stopped and counted as failed rather than waited for without end.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    const auto end = started + std::chrono::seconds(timeoutSeconds);
    while (!done && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done)
      for (auto& c : clients)
        c->Signal(SIGKILL);
  });
  std::vector<int> exits;
  for (auto& c : clients)
    exits.push_back(c->Wait());
  done = true;
  watchdog.join();
  Clock::time_point finished = started;
  for (auto& c : clients)
    finished = std::max(finished, c->Ended());
  const double serverCpu = server.CpuSecondsSoFar() - serverCpuAtStart;
  server.Signal(SIGTERM);
  server.Wait();

  // Every client must have played every game, and the clients of one table must agree on every game's
  // table. The clients usually meet in one room, but a client may legitimately start in a room of its own
  // (it searched as the others' room closed) and play computer seats: its games are no failure, and its
  // hashes are compared only with those of the clients that sat in the same room at the same result.
  bool ok = true;
  int failed = 0, desyncs = 0;
  std::vector<std::map<int, GameResult>> results;
  for (size_t i = 0; i < clients.size(); ++i) {
    results.push_back(GameResults(*clients[i]));
    const auto lines = clients[i]->Lines();
    int played = 0;
    for (const auto& [game, result] : results.back()) {
      desyncs += result.desyncs;
      if (game >= 1 && game <= games) ++played;
    }
    failed += games - played;
    if (played != games || exits[i] != 0) {
      ok = false;
      std::fprintf(stderr,
                   "client %zu: %d of %d games reached a result, exit %d, last line \"%s\" (stderr in %s)\n",
                   i, played, games, exits[i], lines.empty() ? "" : lines.back().text.c_str(), dir.c_str());
    }
  }
  // One table's game: the same room and the same result in it. The moment a game ended: when its last
  // client printed it.
  std::map<std::pair<std::string, int>, std::pair<size_t, std::string>> tableGames;  // first client, hash
  std::map<std::string, int> clientsAtFirstGame;                                     // by room
  std::vector<Clock::time_point> gameEnded(size_t(games) + 1, started);
  for (size_t i = 0; i < results.size(); ++i) {
    for (const auto& [game, result] : results[i]) {
      if (game < 1 || game > games) continue;
      gameEnded[size_t(game)] = std::max(gameEnded[size_t(game)], result.at);
      if (game == 1) ++clientsAtFirstGame[result.room];
      const auto [it, first] = tableGames.try_emplace({result.room, result.inRoom}, i, result.hash);
      if (!first && it->second.second != result.hash) {
        ok = false;
        std::fprintf(stderr, "game %d: client %zu hash %s, client %zu of the same room %s\n", game, i,
                     result.hash.c_str(), it->second.first, it->second.second.c_str());
      }
    }
  }
  if (clientsAtFirstGame.size() > 1) {
    std::printf("the clients' first games were at %zu tables, of", clientsAtFirstGame.size());
    for (const auto& [room, count] : clientsAtFirstGame)
      std::printf(" %d", count);
    std::printf(" clients\n");
  }
  if (desyncs != 0) ok = false;

  const double wall = std::chrono::duration<double>(finished - started).count();
  // Games after the first, from the first result to the last: no start-up, matchmaking or leaving.
  const double steadyWall = std::chrono::duration<double>(gameEnded[size_t(games)] - gameEnded[1]).count();
  const double steady = games > 1 && steadyWall > 0 ? double(games - 1) / steadyWall : 0;
  double clientCpu = 0, clientCpuMax = 0;
  for (size_t i = 0; i < clients.size(); ++i) {
    const double cpu = clients[i]->CpuSeconds();
    clientCpu += cpu;
    clientCpuMax = std::max(clientCpuMax, cpu);
    std::printf("client %zu: cpu %.2f s, %.3f s per game, %.0f %% of a core\n", i, cpu, cpu / games,
                100.0 * cpu / wall);
  }
  const double clientCpuPerGame = clientCpu / double(clients.size()) / games;
  std::printf("server: cpu %.3f s, %.4f s per game\n", serverCpu, serverCpu / games);
  std::printf(
      "table: %d games in %.2f s wall (%.1f s per game after the first; the first result came %.2f s after "
      "the start)\n",
      games, wall, steady > 0 ? 1.0 / steady : 0.0,
      std::chrono::duration<double>(gameEnded[1] - started).count());
  std::printf(
      "players=%d games=%d cpus=%d wall_s=%.2f games_per_s=%.4f steady_games_per_s=%.4f "
      "client_cpu_s_per_game=%.3f client_core_share=%.3f server_cpu_s_per_game=%.4f desyncs=%d "
      "failed=%d\n",
      players, games, CpusAllowed(), wall, games / wall, steady, clientCpuPerGame,
      clientCpu / double(clients.size()) / wall, serverCpu / games, desyncs, failed);
  // A failed run keeps what the processes wrote, to see why.
  if (!ok) std::fprintf(stderr, "checks failed; the processes' stderr is in %s\n", dir.c_str());
  if (keep.empty() && ok) fs::remove_all(dir);
  return ok ? 0 : 1;
}
