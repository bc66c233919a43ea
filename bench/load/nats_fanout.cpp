// nats-fanout: the baseline for ruvo-load. The same tables (4 connections on one subject each, a move of
// two messages every --move-ms, latency from the intended send time to every receiver) against a
// nats-server on 127.0.0.1, speaking NATS's text protocol directly. Same last line as ruvo-load.
//   nats-fanout --server 127.0.0.1:4222 --tables N --seconds S [--move-ms M]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Stats {
  Clock::time_point epoch = Clock::now();
  std::atomic<int64_t> fromUs{INT64_MAX}, toUs{INT64_MAX};
  std::atomic<int64_t> delivered{0}, expected{0}, errors{0};
  std::atomic<int> ready{0};
  std::mutex mutex;
  std::vector<uint32_t> latencies;
  int64_t NowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
  }
  bool Measured(int64_t us) const { return us >= fromUs && us < toUs; }
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::io_context& io, Stats& stats, std::string subject)
      : strand_(asio::make_strand(io)), socket_(strand_), stats_(stats), subject_(std::move(subject)) {}

  void Start(const tcp::endpoint& endpoint) {
    socket_.async_connect(endpoint, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return self->Fail();
      self->socket_.set_option(tcp::no_delay(true), ec);
      self->Write("CONNECT {\"verbose\":false,\"pedantic\":false,\"echo\":false}\r\nSUB " + self->subject_ +
                  " 1\r\nPING\r\n");
      self->ReadLine();
    });
  }
  void Publish(int64_t intendedUs) {
    asio::post(strand_, [self = shared_from_this(), intendedUs] {
      const std::string payload = std::to_string(intendedUs);
      self->Write("PUB " + self->subject_ + " " + std::to_string(payload.size()) + "\r\n" + payload + "\r\n");
    });
  }
  void Close() {
    asio::post(strand_, [self = shared_from_this()] {
      self->closed_ = true;
      boost::system::error_code ignored;
      self->socket_.close(ignored);
    });
  }

 private:
  void Fail() {
    if (!closed_) stats_.errors++;
    closed_ = true;
  }
  void Write(std::string bytes) {
    queue_.push_back(std::move(bytes));
    if (queue_.size() == 1) DoWrite();
  }
  void DoWrite() {
    asio::async_write(socket_, asio::buffer(queue_.front()),
                      [self = shared_from_this()](boost::system::error_code ec, size_t) {
                        if (ec) return self->Fail();
                        self->queue_.pop_front();
                        if (!self->queue_.empty()) self->DoWrite();
                      });
  }
  void ReadLine() {
    asio::async_read_until(socket_, buffer_, "\r\n",
                           [self = shared_from_this()](boost::system::error_code ec, size_t n) {
                             if (ec) return self->Fail();
                             std::string line(asio::buffers_begin(self->buffer_.data()),
                                              asio::buffers_begin(self->buffer_.data()) + n - 2);
                             self->buffer_.consume(n);
                             if (line.rfind("MSG ", 0) == 0) {
                               const size_t length = std::stoul(line.substr(line.rfind(' ') + 1));
                               return self->ReadPayload(length);
                             }
                             if (line == "PING") self->Write("PONG\r\n");
                             if (line == "PONG" && !self->ready_) {
                               self->ready_ = true;
                               self->stats_.ready++;
                             }
                             if (line.rfind("-ERR", 0) == 0) self->stats_.errors++;
                             self->ReadLine();
                           });
  }
  void ReadPayload(size_t length) {
    const size_t have = buffer_.size();
    const size_t need = length + 2 > have ? length + 2 - have : 0;
    asio::async_read(socket_, buffer_, asio::transfer_exactly(need),
                     [self = shared_from_this(), length](boost::system::error_code ec, size_t) {
                       if (ec) return self->Fail();
                       std::string payload(asio::buffers_begin(self->buffer_.data()),
                                           asio::buffers_begin(self->buffer_.data()) + length);
                       self->buffer_.consume(length + 2);
                       const int64_t intended = std::stoll(payload);
                       if (self->stats_.Measured(intended)) {
                         self->stats_.delivered++;
                         std::lock_guard lock(self->stats_.mutex);
                         self->stats_.latencies.push_back(
                             static_cast<uint32_t>(std::max<int64_t>(0, self->stats_.NowUs() - intended)));
                       }
                       self->ReadLine();
                     });
  }

  asio::strand<asio::io_context::executor_type> strand_;
  tcp::socket socket_;
  asio::streambuf buffer_;
  Stats& stats_;
  std::string subject_;
  std::deque<std::string> queue_;
  bool ready_ = false, closed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"nats-fanout: the same table traffic against nats-server, as a baseline"};
  std::string server = "127.0.0.1:4222";
  int tables = 100, seconds = 10, moveMs = 2'000, threads = 4;
  app.add_option("--server", server, "HOST:PORT of nats-server");
  app.add_option("--tables", tables)->check(CLI::Range(1, 100000));
  app.add_option("--seconds", seconds)->check(CLI::Range(1, 3600));
  app.add_option("--move-ms", moveMs)->check(CLI::Range(1, 60000));
  app.add_option("--threads", threads)->check(CLI::Range(1, 64));
  CLI11_PARSE(app, argc, argv);
  const size_t colon = server.rfind(':');
  const tcp::endpoint endpoint(asio::ip::make_address(server.substr(0, colon)),
                               static_cast<uint16_t>(std::stoi(server.substr(colon + 1))));
  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i)
    pool.emplace_back([&] { io.run(); });

  Stats stats;
  std::vector<std::array<std::shared_ptr<Connection>, 4>> all(tables);
  for (int t = 0; t < tables; ++t) {
    for (auto& c : all[t]) {
      c = std::make_shared<Connection>(io, stats, "table." + std::to_string(t));
      c->Start(endpoint);
    }
    if (t % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (stats.ready < tables * 4 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::cerr << "connected " << stats.ready << "/" << tables * 4 << "\n";

  const auto interval = std::chrono::milliseconds(moveMs);
  const auto start = Clock::now() + std::chrono::milliseconds(200);
  const auto from = start + std::max<std::chrono::milliseconds>(interval, std::chrono::seconds(2));
  const auto to = from + std::chrono::seconds(seconds);
  auto us = [&](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - stats.epoch).count();
  };
  stats.fromUs = us(from);
  stats.toUs = us(to);
  std::mt19937 random(42);
  std::vector<std::shared_ptr<asio::steady_timer>> timers;
  for (int t = 0; t < tables; ++t) {
    auto timer = std::make_shared<asio::steady_timer>(io);
    timers.push_back(timer);
    auto next = std::make_shared<Clock::time_point>(
        start + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, moveMs - 1)(random)));
    auto move = std::make_shared<int>(0);
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [&, t, timer, next, move, tick, interval] {
      timer->expires_at(*next);
      timer->async_wait([&, t, timer, next, move, tick, interval](boost::system::error_code ec) {
        if (ec) return;
        const int64_t intended = us(*next);
        auto& sender = all[t][*move % 4];
        sender->Publish(intended);
        sender->Publish(intended);
        if (stats.Measured(intended)) stats.expected += 6;
        ++*move;
        *next += interval;
        (*tick)();
      });
    };
    (*tick)();
  }
  std::this_thread::sleep_until(to + std::chrono::milliseconds(1500));
  for (auto& timer : timers)
    asio::post(io, [timer] { timer->cancel(); });
  for (auto& table : all)
    for (auto& c : table)
      c->Close();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  work.reset();
  io.stop();
  for (auto& t : pool)
    t.join();
  for (auto& timer : timers)
    timer.reset();

  auto& l = stats.latencies;
  std::sort(l.begin(), l.end());
  const double p99 = l.empty() ? 0 : l[std::min(l.size() - 1, l.size() * 99 / 100)] / 1000.0;
  const int64_t missing = std::max<int64_t>(0, stats.expected - stats.delivered);
  std::cerr << "deliveries " << stats.delivered << " of " << stats.expected << "\n";
  std::printf("tables=%d p99_ms=%.2f rpc_per_s=%.0f errors=%lld\n", tables, p99,
              stats.delivered / double(seconds), static_cast<long long>(stats.errors + missing));
  return 0;
}
