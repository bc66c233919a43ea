// What filling rooms costs ruvo-server: players (by default one ticket) over many connections each create a
// room and fill the room's properties, their own player properties and the room's buffered calls with
// values just under the frame limit, as far as the server takes them. Prints the server's resident size
// before, at the peak, and after the connections closed (their rooms stay for their empty-room TTL).
//   ruvo-room-memory-attack --server 127.0.0.1:PORT --pid PID --data DIR [--connections 40] [--players 1]
// Last line: "attack=rooms connections=N players=P rooms=R stored_mb=S rss_before_mb=A rss_peak_mb=B
// rss_after_close_mb=C".
#include <CLI/CLI.hpp>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wire/messages.h"
#include "services/auth/ticket.h"

namespace {

using namespace ruvo;
namespace beast = boost::beast;
using wire::Op;

long RssKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class Attacker {
 public:
  Attacker(const std::string& host, uint16_t port) : ws_(io_) {
    beast::get_lowest_layer(ws_).connect({boost::asio::ip::make_address(host), port});
    ws_.handshake(host, "/room");
    ws_.binary(true);
  }

  // The result code of the response to this operation.
  template <typename Message>
  int32_t Ask(Op op, const Message& message) {
    ws_.write(boost::asio::buffer(wire::EncodeFrame(wire::OperationFrame(op, ++requestId_, message))));
    for (;;) {
      beast::flat_buffer buffer;
      ws_.read(buffer);
      std::vector<wire::Frame> frames;
      std::string why;
      if (!wire::DecodeFrames(beast::buffers_to_string(buffer.data()), &frames, &why))
        return wire::error::kInternal;
      for (const auto& frame : frames) {
        if (frame.kind == wire::FrameKind::kResponse && frame.requestId == requestId_) return frame.result;
      }
    }
  }

  // Repeats an operation the rate limit refused; the first other answer.
  template <typename Message>
  int32_t AskPatiently(Op op, const Message& message) {
    for (;;) {
      const int32_t result = Ask(op, message);
      if (result != wire::error::kRateLimited) return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  void Close() {
    beast::error_code ignored;
    ws_.close(beast::websocket::close_code::normal, ignored);
  }

 private:
  boost::asio::io_context io_;
  beast::websocket::stream<beast::tcp_stream> ws_;
  int32_t requestId_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ruvo-room-memory-attack: what filled rooms cost ruvo-server"};
  std::string server, dataDir;
  int pid = 0, connections = 40, players = 1;
  app.add_option("--server", server, "HOST:PORT")->required();
  app.add_option("--pid", pid, "the server's process id")->required();
  app.add_option("--data", dataDir, "the server's data directory (reads its ticket_secret)")->required();
  app.add_option("--connections", connections)->check(CLI::Range(1, 2000));
  app.add_option("--players", players, "tickets the connections share")->check(CLI::Range(1, 2000));
  CLI11_PARSE(app, argc, argv);
  const size_t colon = server.rfind(':');
  const std::string host = server.substr(0, colon);
  const auto port = static_cast<uint16_t>(std::atoi(server.c_str() + colon + 1));
  std::ifstream secretFile(dataDir + "/ticket_secret");
  std::string secret;
  std::getline(secretFile, secret);
  const auto tickets = services::TicketAuthority::FromSecret(secret);
  if (!tickets) {
    std::cerr << "no ticket secret in " << dataDir << "\n";
    return 2;
  }

  const long before = RssKb(pid);
  std::atomic<long> peak{before};
  std::atomic<bool> sampling{true};
  std::thread sampler([&] {
    while (sampling) {
      peak = std::max(peak.load(), RssKb(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::atomic<int> rooms{0};
  std::atomic<long long> stored{0};
  std::vector<std::unique_ptr<Attacker>> attackers(connections);
  std::vector<std::thread> threads;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < connections; ++i) {
    threads.emplace_back([&, i] {
      try {
        auto attacker = std::make_unique<Attacker>(host, port);
        const std::string player = "attacker" + std::to_string(i % players);
        if (attacker->Ask(Op::kHandshake, wire::HandshakeOp{"ruvo", "memory",
                                                            tickets->Issue(player, std::chrono::hours(1),
                                                                           services::Clock::now()),
                                                            player}) != 0)
          return;
        wire::RoomOptions options;
        options.maxPlayers = 4;
        options.isVisible = false;
        options.emptyRoomTtlMs = 30 * 60 * 1000;
        if (attacker->AskPatiently(Op::kCreateRoom, wire::CreateRoomOp{"", options}) != 0) return;
        ++rooms;
        const wire::Value blob(wire::Bytes(60'000, 0x5a));
        for (int32_t table : {0, 1}) {
          for (int k = 0; k < 128; ++k) {
            const wire::SetPropertiesOp set{table, {{"k" + std::to_string(k), blob}}};
            if (attacker->AskPatiently(Op::kSetProperties, set) != 0) break;
            stored += 60'000;
          }
        }
        for (int k = 0; k < 100; ++k) {
          const wire::RpcOp call{
              "fill", wire::RpcTarget::kAllBuffered, 0, {wire::Value(std::string(60'000, 'x'))}};
          if (attacker->AskPatiently(Op::kRpc, call) != 0) break;
          stored += 60'000;
        }
        attackers[i] = std::move(attacker);
      } catch (const std::exception& e) {
        std::cerr << "connection " << i << ": " << e.what() << "\n";
      }
    });
  }
  for (auto& t : threads)
    t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (auto& attacker : attackers) {
    if (attacker) attacker->Close();
  }
  attackers.clear();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  sampling = false;
  sampler.join();
  const long after = RssKb(pid);
  std::printf(
      "attack=rooms connections=%d players=%d rooms=%d stored_mb=%.1f seconds=%.1f rss_before_mb=%.1f "
      "rss_peak_mb=%.1f rss_after_close_mb=%.1f\n",
      connections, players, rooms.load(), stored / 1e6, seconds, before / 1024.0, peak / 1024.0,
      after / 1024.0);
  return 0;
}
