// What two memory attacks on a running ruvo-server cost it: the peak resident size of the server process
// while the attack runs (sampled from /proc every 5 ms), against its size before.
//   ruvo-memory-attack --server 127.0.0.1:PORT --pid PID bodies [--connections 300] [--bytes 4900000]
//   ruvo-memory-attack --server 127.0.0.1:PORT --pid PID fill [--megabytes 302]
//   ruvo-memory-attack --server 127.0.0.1:PORT --pid PID reads [--readers 8]
// (--owner-file FILE: fill leaves the player's id there, reads takes it from there)
// "bodies": that many connections each send a body of that size to player-data/update without a ticket
// (--with-ticket: with one player's ticket; 1,900,000 bytes is just within that operation's limit).
// "fill": one player stores public records as large and as many as the server takes, up to the size given.
// "reads": as many players at once read that player's public records with a small request.
// bench/backend/memory_attack.sh runs all three against a fresh server. Last line of each run:
// "attack=NAME rss_before_mb=A rss_peak_mb=B seconds=S answers=..." (answers: HTTP status → count).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Target {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
};

long RssKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Samples the server's resident size until stopped; keeps the largest.
class RssSampler {
 public:
  explicit RssSampler(int pid) : pid_(pid), before_(RssKb(pid)), peak_(before_) {
    thread_ = std::thread([this] {
      while (!stop_) {
        peak_ = std::max(peak_.load(), RssKb(pid_));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~RssSampler() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long BeforeKb() const { return before_; }
  long PeakKb() const { return peak_; }

 private:
  int pid_;
  long before_;
  std::atomic<long> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int Connect(const Target& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(target.port);
  ::inet_pton(AF_INET, target.host.c_str(), &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  timeval timeout{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

struct Answer {
  int status = 0;  // 0: none
  std::string body;
};

// Reads one answer with a Content-Length (the server always sends one).
Answer ReadAnswer(int fd) {
  std::string data;
  char buffer[65536];
  size_t headEnd = std::string::npos, length = 0;
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        std::string head = data.substr(0, headEnd);
        for (auto& c : head)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t field = head.find("content-length:");
        length = field == std::string::npos ? 0 : std::stoul(head.substr(field + 15));
      }
    }
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length) break;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  Answer answer;
  if (data.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::atoi(data.c_str() + 9);
  if (headEnd != std::string::npos) answer.body = data.substr(headEnd + 4);
  return answer;
}

// One request on a fresh connection.
Answer Post(const Target& target, const std::string& operation, const std::string& body,
            const std::string& ticket = "") {
  const int fd = Connect(target);
  if (fd < 0) return {};
  std::string head = "POST /api/" + operation + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!ticket.empty()) head += "Authorization: Bearer " + ticket + "\r\n";
  head += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  Answer answer;
  if (SendAll(fd, head.data(), head.size()) && SendAll(fd, body.data(), body.size())) answer = ReadAnswer(fd);
  ::close(fd);
  return answer;
}

json Login(const Target& target, const std::string& customId) {
  Answer answer = Post(target, "login", json{{"customId", customId}}.dump());
  json body = json::parse(answer.body, nullptr, false);
  if (answer.status != 200 || !body.is_object()) {
    std::cerr << "login of " << customId << " failed: " << answer.status << " " << answer.body.substr(0, 200)
              << "\n";
    std::exit(1);
  }
  return body;
}

class Tally {
 public:
  void Add(int status) {
    std::lock_guard lock(mutex_);
    ++counts_[status];
  }
  std::string Text() const {
    std::string out;
    for (const auto& [status, count] : counts_)
      out += (out.empty() ? "" : ",") + std::to_string(status) + ":" + std::to_string(count);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, int> counts_;
};

void Report(const char* attack, const RssSampler& rss, Clock::time_point start, const Tally& tally,
            const std::string& extra = "") {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("attack=%s rss_before_mb=%.0f rss_peak_mb=%.0f seconds=%.1f answers=%s%s\n", attack,
              rss.BeforeKb() / 1024.0, rss.PeakKb() / 1024.0, seconds, tally.Text().c_str(), extra.c_str());
}

void Bodies(const Target& target, int pid, int connections, size_t bytes, bool withTicket) {
  std::string head = "POST /api/player-data/update HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (withTicket) {
    const std::string ticket = Login(target, "memory-attack-uploader")["sessionTicket"];
    head += "Authorization: Bearer " + ticket + "\r\n";
  }
  head += "Content-Type: application/json\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n";
  const std::string chunk(64 << 10, ' ');
  Tally tally;
  RssSampler rss(pid);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < connections; ++i) {
    threads.emplace_back([&] {
      const int fd = Connect(target);
      if (fd < 0) return tally.Add(-1);
      if (SendAll(fd, head.data(), head.size())) {
        for (size_t sent = 0; sent < bytes; sent += chunk.size()) {
          if (!SendAll(fd, chunk.data(), std::min(chunk.size(), bytes - sent))) break;  // refused: closed
        }
      }
      tally.Add(ReadAnswer(fd).status);
      ::close(fd);
    });
  }
  for (auto& t : threads)
    t.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  rss.Stop();
  Report(withTicket ? "bodies_with_ticket" : "bodies", rss, start, tally);
}

void Fill(const Target& target, int pid, size_t megabytes, const std::string& ownerFile) {
  json login = Login(target, "memory-attack-hoarder");
  const std::string ticket = login["sessionTicket"];
  if (!ownerFile.empty()) std::ofstream(ownerFile) << login["playerId"].get<std::string>() << "\n";
  size_t valueBytes = 300000;  // what servers without the per-player bounds took
  size_t stored = 0;
  int key = 0;
  Tally tally;
  RssSampler rss(pid);
  const auto start = Clock::now();
  while (stored < megabytes << 20) {
    json data = json::object();
    for (int i = 0; i < 10; ++i)
      data["k" + std::to_string(key + i)] = std::string(valueBytes, 'x');
    Answer answer =
        Post(target, "player-data/update", json{{"data", data}, {"permission", "Public"}}.dump(), ticket);
    tally.Add(answer.status);
    if (answer.status == 200) {
      key += 10;
      stored += 10 * valueBytes;
      continue;
    }
    json error = json::parse(answer.body, nullptr, false);
    const int code = error.is_object() ? error.value("code", 0) : 0;
    if (answer.status == 429) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else if (code == 1000 && valueBytes > 1000) {
      valueBytes = 32768;  // the value limit of bounded servers
    } else if (code == 1094 && valueBytes > 1000) {
      valueBytes /= 2;
    } else {
      break;  // the player's quota: nothing more fits
    }
  }
  rss.Stop();
  Report("fill", rss, start, tally, " stored_kb=" + std::to_string(stored >> 10));
}

void Reads(const Target& target, int pid, int readers, const std::string& ownerFile) {
  // The owner's id from the fill (a server with bounded answers does not let that player log in again).
  std::string owner;
  if (!ownerFile.empty()) std::ifstream(ownerFile) >> owner;
  if (owner.empty()) owner = Login(target, "memory-attack-hoarder")["playerId"];
  std::vector<std::string> tickets;
  for (int i = 0; i < readers; ++i)
    tickets.push_back(Login(target, "memory-attack-reader-" + std::to_string(i))["sessionTicket"]);
  const std::string body = json{{"playerId", owner}}.dump();  // a 31-byte request for all public records
  Tally tally;
  std::atomic<size_t> answered{0};
  RssSampler rss(pid);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < readers; ++i) {
    threads.emplace_back([&, i] {
      Answer answer = Post(target, "player-data/get", body, tickets[i]);
      tally.Add(answer.status);
      answered += answer.body.size();
    });
  }
  for (auto& t : threads)
    t.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  rss.Stop();
  Report("reads", rss, start, tally, " answered_kb=" + std::to_string(answered.load() >> 10));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ruvo-memory-attack: what memory attacks cost a running ruvo-server"};
  std::string server, ownerFile;
  int pid = 0, connections = 300, readers = 8;
  size_t bytes = 4'900'000, megabytes = 302;
  app.add_option("--server", server, "HOST:PORT of the server")->required();
  app.add_option("--pid", pid, "process id of the server, for its resident size")->required();
  auto* bodies = app.add_subcommand("bodies", "bodies without a ticket");
  bodies->add_option("--connections", connections);
  bodies->add_option("--bytes", bytes);
  bool withTicket = false;
  bodies->add_flag("--with-ticket", withTicket,
                   "send a player's ticket (then size the bodies within the limit)");
  auto* fill = app.add_subcommand("fill", "one player stores all it can");
  fill->add_option("--megabytes", megabytes);
  auto* reads = app.add_subcommand("reads", "players read the stored records at once");
  reads->add_option("--readers", readers);
  app.add_option("--owner-file", ownerFile, "where fill leaves the player id that reads reads");
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);

  Target target;
  const size_t colon = server.rfind(':');
  target.host = server.substr(0, colon);
  target.port = static_cast<uint16_t>(std::stoi(server.substr(colon + 1)));
  if (*bodies) Bodies(target, pid, connections, bytes, withTicket);
  if (*fill) Fill(target, pid, megabytes, ownerFile);
  if (*reads) Reads(target, pid, readers, ownerFile);
  return 0;
}
