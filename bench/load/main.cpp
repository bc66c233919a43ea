// ruvo-load: simulated 4-player tables against a room service. Each table plays a move every 2 s (an RPC
// to the others and a turn-over to all, both stamped with the move's intended send time), and every fifth
// move also updates a player property. Latency is measured from the intended send time to the delivery at
// every receiver, so a late sender counts against the server run, not in its favour.
//   ruvo-load --server HOST:PORT [--server HOST:PORT ...] --tables N --seconds S
//             [--secret-file FILE | --data DIR] [--threads T]
// With several --server (the nodes of a cluster), table i is seated on node i modulo their number.
// The last line is exactly: tables=N p99_ms=X rpc_per_s=Y errors=E (Y counts deliveries at receivers).
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "bench/load/load_player.h"
#include "platform/room/property_codec.h"
#include "services/auth/ticket.h"

namespace {

using namespace ruvo;
using Clock = std::chrono::steady_clock;
using load::LoadPlayer;

constexpr int kSeats = 4;

// Between two moves of one table: 2 s like a real table; shorter with --move-ms to find the ceiling.
std::chrono::milliseconds kMoveInterval{2'000};

struct Stats {
  // Sharded so that receivers on different threads do not queue for one lock.
  static constexpr size_t kShards = 64;
  struct Shard {
    std::mutex mutex;
    std::vector<uint32_t> latenciesUs;
    // How late the generator itself started each measured move: its own stalls, counted in the latencies
    // above too, shown apart so that a slow generator is not read as a slow server.
    std::vector<uint32_t> senderLateUs;
  };
  Shard shards[kShards];
  std::atomic<int64_t> delivered{0};
  std::atomic<int64_t> expected{0};
  std::atomic<int64_t> errors{0};
  std::atomic<int> seated{0};
  Clock::time_point epoch = Clock::now();
  // Moves whose intended send time falls in [fromUs, toUs) are measured, wherever their deliveries land.
  std::atomic<int32_t> fromUs{INT32_MAX};
  std::atomic<int32_t> toUs{INT32_MAX};

  bool Measured(int32_t intendedUs) const {
    return intendedUs >= fromUs.load(std::memory_order_relaxed) &&
           intendedUs < toUs.load(std::memory_order_relaxed);
  }

  int32_t NowUs() const {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count());
  }
  void Record(size_t shard, int32_t intendedUs) {
    const int32_t latency = std::max(0, NowUs() - intendedUs);
    delivered.fetch_add(1, std::memory_order_relaxed);
    Shard& s = shards[shard % kShards];
    std::lock_guard lock(s.mutex);
    s.latenciesUs.push_back(static_cast<uint32_t>(latency));
  }
  void RecordSenderLate(size_t shard, int32_t intendedUs) {
    const int32_t late = std::max(0, NowUs() - intendedUs);
    Shard& s = shards[shard % kShards];
    std::lock_guard lock(s.mutex);
    s.senderLateUs.push_back(static_cast<uint32_t>(late));
  }
};

class Table : public std::enable_shared_from_this<Table> {
 public:
  // The table's timer and its players, each on a strand of its own, run on the shared `io`.
  Table(boost::asio::io_context& io, Stats& stats, int index, std::string room)
      : io_(io), stats_(stats), index_(index), room_(std::move(room)), timer_(boost::asio::make_strand(io)) {}

  void Start(const std::string& host, uint16_t port, const services::TicketAuthority& tickets,
             const std::string& app, const std::string& version) {
    for (int seat = 0; seat < kSeats; ++seat) {
      LoadPlayer::Handlers handlers;
      auto weak = weak_from_this();
      handlers.onReady = [weak, seat] {
        if (auto self = weak.lock()) self->Ready(seat);
      };
      handlers.onFrame = [weak, seat](const wire::Frame& frame) {
        if (auto self = weak.lock()) self->OnFrame(seat, frame);
      };
      handlers.onRpc = [weak, seat](const wire::RpcEvent& event) {
        if (auto self = weak.lock()) self->OnRpc(seat, event);
      };
      handlers.onError = [weak](const std::string& why) {
        if (auto self = weak.lock()) self->Error(why);
      };
      players_[seat] = std::make_shared<LoadPlayer>(io_, handlers);
      const std::string id = "load-" + std::to_string(index_) + "-" + std::to_string(seat);
      players_[seat]->Start(
          host, port,
          wire::HandshakeOp{app, version, tickets.Issue(id, std::chrono::hours(4), services::Clock::now()),
                            id});
    }
  }

  // Moves from `first` on, every 2 s.
  void Play(Clock::time_point first) {
    next_ = first;
    Schedule();
  }

  void Stop() {
    stopped_ = true;
    boost::asio::post(timer_.get_executor(), [self = shared_from_this()] { self->timer_.cancel(); });
    for (auto& p : players_) {
      if (p) p->Close();
    }
  }

 private:
  void Ready(int seat) {
    if (seat == 0) {
      wire::RoomOptions options;
      options.maxPlayers = kSeats;
      options.playerTtlMs = 20'000;
      options.emptyRoomTtlMs = 0;
      options.isVisible = false;
      players_[0]->Send(wire::OperationFrame(wire::Op::kCreateRoom, 2, wire::CreateRoomOp{room_, options}));
    } else {
      {
        std::lock_guard lock(mutex_);
        if (!created_) {
          waiting_.push_back(seat);
          return;
        }
      }
      Join(seat);
    }
  }

  void Join(int seat) {
    players_[seat]->Send(wire::OperationFrame(wire::Op::kJoinRoom, 2, wire::JoinRoomOp{room_, false}));
  }

  void OnFrame(int seat, const wire::Frame& frame) {
    if (frame.kind == wire::FrameKind::kResponse) {
      if (frame.result != wire::error::kOk) {
        Error("operation " + std::to_string(frame.code) +
              " refused: " + std::string(wire::ErrorText(frame.result)));
        return;
      }
      const auto op = static_cast<wire::Op>(frame.code);
      if (op == wire::Op::kCreateRoom || op == wire::Op::kJoinRoom) {
        const auto me = frame.body.find("me");
        if (me != frame.body.end() && me->is_number_integer()) actors_[seat] = me->get<int32_t>();
        if (op == wire::Op::kCreateRoom) {
          std::vector<int> waiting;
          {
            std::lock_guard lock(mutex_);
            created_ = true;
            waiting.swap(waiting_);
          }
          for (int s : waiting)
            Join(s);
        }
        if (++joined_ == kSeats) stats_.seated.fetch_add(1);
      }
      return;
    }
    if (frame.code == static_cast<int32_t>(wire::Event::kNotice)) {
      Error("notice: " + std::string(wire::ErrorText(frame.result)));
      return;
    }
    if (frame.code != static_cast<int32_t>(wire::Event::kRpc)) return;
    wire::RpcEvent event;
    std::string why;
    if (!wire::RpcEvent::FromBody(frame.body, &event, &why)) {
      stats_.errors.fetch_add(1);
      return;
    }
    OnRpc(seat, event);
  }

  void OnRpc(int seat, const wire::RpcEvent& event) {
    if (event.args.empty()) {
      stats_.errors.fetch_add(1);
      return;
    }
    const auto* intended = std::get_if<int32_t>(&event.args.back());
    if (intended && stats_.Measured(*intended))
      stats_.Record(static_cast<size_t>(index_ * kSeats + seat), *intended);
  }

  void Error(const std::string& why) {
    if (stopped_) return;
    stats_.errors.fetch_add(1);
    static std::atomic<int> shown{0};
    if (shown.fetch_add(1) < 5) std::cerr << "table " << index_ << ": " << why << "\n";
  }

  void Schedule() {
    timer_.expires_at(next_);
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
      if (ec || self->stopped_) return;
      self->Move();
      self->next_ += kMoveInterval;
      self->Schedule();
    });
  }

  void Move() {
    const int seat = move_ % kSeats;
    const int32_t intendedUs = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(next_ - stats_.epoch).count());
    auto& player = players_[seat];
    const bool counted = stats_.Measured(intendedUs);
    if (counted) stats_.RecordSenderLate(static_cast<size_t>(index_), intendedUs);
    player->Send(wire::OperationFrame(
        wire::Op::kRpc, 0,
        wire::RpcOp{"discardSlotTap",
                    wire::RpcTarget::kOthers,
                    0,
                    {wire::Value(seat + 1), wire::Value(std::string("slot1")), wire::Value(std::string("r7")),
                     wire::Value(2), wire::Value(intendedUs)}}));
    player->Send(wire::OperationFrame(wire::Op::kRpc, 0,
                                      wire::RpcOp{"turnOver",
                                                  wire::RpcTarget::kAll,
                                                  0,
                                                  {wire::Value(seat + 1), wire::Value(seat + 1),
                                                   wire::Value(false), wire::Value(intendedUs)}}));
    if (counted) stats_.expected.fetch_add(2 * (kSeats - 1));
    if (move_ % 5 == 4) {
      player->Send(wire::OperationFrame(
          wire::Op::kSetProperties, 3,
          wire::SetPropertiesOp{actors_[seat].load(),
                                {{"pWentToBG", wire::Value(room::EncodePropertyValue(move_ % 10 == 4))}}}));
    }
    ++move_;
  }

  boost::asio::io_context& io_;
  Stats& stats_;
  int index_;
  std::string room_;
  boost::asio::steady_timer timer_;
  std::shared_ptr<LoadPlayer> players_[kSeats];
  std::atomic<int32_t> actors_[kSeats] = {};
  std::mutex mutex_;
  std::vector<int> waiting_;
  bool created_ = false;  // under mutex_
  std::atomic<int> joined_{0};
  std::atomic<bool> stopped_{false};
  Clock::time_point next_;
  int move_ = 0;
};

std::string ReadSecret(const std::string& secretFile, const std::string& dataDir) {
  std::string path = secretFile;
  if (path.empty() && !dataDir.empty()) path = dataDir + "/ticket_secret";
  if (path.empty()) {
    const char* env = std::getenv("RUVO_TICKET_SECRET");
    return env ? env : "";
  }
  std::ifstream in(path);
  std::string secret;
  std::getline(in, secret);
  return secret;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ruvo-load: simulated 4-player tables against a room service"};
  std::vector<std::string> servers;
  std::string secretFile, dataDir, appId = "ruvo", version = "load";
  int tables = 100, seconds = 30, threads = 4;
  app.add_option("--server", servers, "HOST:PORT of the room service; repeated: tables spread over the nodes")
      ->required();
  app.add_option("--tables", tables, "tables of 4 players")->check(CLI::Range(1, 100000));
  app.add_option("--seconds", seconds, "measured seconds")->check(CLI::Range(1, 3600));
  app.add_option("--threads", threads, "I/O threads of the load generator")->check(CLI::Range(1, 64));
  app.add_option("--secret-file", secretFile, "the server's ticket secret file");
  app.add_option("--data", dataDir, "the server's data directory (reads its ticket_secret)");
  int moveMs = 2'000;
  app.add_option("--move-ms", moveMs, "milliseconds between two moves of a table (2000 plays like people)")
      ->check(CLI::Range(1, 60'000));
  app.add_option("--app", appId, "app id");
  app.add_option("--version", version, "game version (its own namespace keeps load apart from players)");
  CLI11_PARSE(app, argc, argv);

  kMoveInterval = std::chrono::milliseconds(moveMs);
  std::vector<std::pair<std::string, uint16_t>> nodes;
  for (const auto& server : servers) {
    const size_t colon = server.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(server.c_str() + colon + 1);
    if (port <= 0 || port > 65535) {
      std::cerr << "ruvo-load: --server must be HOST:PORT\n";
      return 2;
    }
    nodes.emplace_back(server.substr(0, colon), static_cast<uint16_t>(port));
  }
  const auto tickets = services::TicketAuthority::FromSecret(ReadSecret(secretFile, dataDir));
  if (!tickets) {
    std::cerr << "ruvo-load: no usable ticket secret; pass --secret-file, --data or RUVO_TICKET_SECRET\n";
    return 2;
  }
  // Four sockets per table.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < static_cast<rlim_t>(tables * kSeats + 64)) {
      std::cerr << "ruvo-load: " << tables * kSeats << " sockets need a higher open-file limit (ulimit -n)\n";
      return 2;
    }
  }

  // One io_context run by every thread, as in nats-fanout, so that both generators wake the server's
  // writes alike: a single thread waits on the sockets at a time, and a burst of deliveries wakes it once
  // instead of waking each thread that owns one of the sockets written. With a context per thread the
  // server paid for about three times as many wake-ups of the generator.
  boost::asio::io_context io(threads);
  auto work = boost::asio::make_work_guard(io);
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i)
    pool.emplace_back([&io] { io.run(); });

  Stats stats;
  std::vector<std::shared_ptr<Table>> all;
  const std::string run = std::to_string(std::random_device{}());
  std::cerr << "seating " << tables << " tables on " << nodes.size() << " node(s)\n";
  for (int i = 0; i < tables; ++i) {
    all.push_back(std::make_shared<Table>(io, stats, i, "load-" + run + "-" + std::to_string(i)));
    const auto& [host, port] = nodes[i % nodes.size()];
    all.back()->Start(host, port, *tickets, appId, version);
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto seatDeadline = Clock::now() + std::chrono::seconds(30);
  while (stats.seated.load() < tables && Clock::now() < seatDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int seated = stats.seated.load();
  std::cerr << "seated " << seated << "/" << tables << " tables; playing for " << seconds << " s\n";

  std::mt19937 random(42);
  const auto start = Clock::now() + std::chrono::milliseconds(200);
  // The first two seconds warm up; then every move counts.
  auto toUs = [&](Clock::time_point t) {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(t - stats.epoch).count());
  };
  const auto measuredFrom =
      start + std::max<std::chrono::milliseconds>(kMoveInterval, std::chrono::seconds(2));
  const auto measuredTo = measuredFrom + std::chrono::seconds(seconds);
  stats.fromUs = toUs(measuredFrom);
  stats.toUs = toUs(measuredTo);
  for (auto& t : all) {
    t->Play(start + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, moveMs - 1)(random)));
  }
  std::this_thread::sleep_until(measuredTo);
  const double measured = std::chrono::duration<double>(measuredTo - measuredFrom).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // stragglers still count as delivered
  for (auto& t : all)
    t->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  work.reset();
  io.stop();
  for (auto& t : pool)
    t.join();

  std::vector<uint32_t> latencies, senderLate;
  for (auto& shard : stats.shards) {
    std::lock_guard lock(shard.mutex);
    latencies.insert(latencies.end(), shard.latenciesUs.begin(), shard.latenciesUs.end());
    senderLate.insert(senderLate.end(), shard.senderLateUs.begin(), shard.senderLateUs.end());
  }
  if (!senderLate.empty()) {
    std::sort(senderLate.begin(), senderLate.end());
    std::cerr << "moves started late by the generator: p99 "
              << senderLate[std::min(senderLate.size() - 1, senderLate.size() * 99 / 100)] / 1000.0
              << " ms, max " << senderLate.back() / 1000.0 << " ms\n";
  }
  double p99 = 0, p50 = 0;
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    p50 = latencies[latencies.size() / 2] / 1000.0;
    p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)] / 1000.0;
  }
  const int64_t missing = std::max<int64_t>(0, stats.expected.load() - stats.delivered.load());
  const int64_t errors = stats.errors.load() + missing + (tables - seated);
  std::cerr << "deliveries " << stats.delivered.load() << " of " << stats.expected.load() << ", p50 " << p50
            << " ms, max " << (latencies.empty() ? 0 : latencies.back() / 1000.0) << " ms\n";
  std::printf("tables=%d p99_ms=%.2f rpc_per_s=%.0f errors=%lld\n", tables, p99,
              stats.delivered.load() / measured, static_cast<long long>(errors));
  return 0;
}
