// The process's metrics, served as GET /metrics in the Prometheus text format (version 0.0.4). Counters,
// gauges and histograms are registered once by name and labels and then updated without a lock (their
// addresses stay valid for the life of the process); callback gauges are read at each scrape.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ruvo::metrics {

using Labels = std::vector<std::pair<std::string, std::string>>;

class Counter {
 public:
  void Add(uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
  uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> value_{0};
};

class Gauge {
 public:
  void Add(int64_t n) { value_.fetch_add(n, std::memory_order_relaxed); }
  int64_t Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> value_{0};
};

// Durations in seconds, in buckets from 0.5 ms to 10 s (and +Inf).
class Histogram {
 public:
  static constexpr std::array<double, 14> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                     0.1,    0.25,  0.5,    1,     2.5,  5,     10};
  void Observe(double seconds);
  void Observe(std::chrono::steady_clock::duration elapsed) {
    Observe(std::chrono::duration<double>(elapsed).count());
  }
  uint64_t Count() const { return count_.load(std::memory_order_relaxed); }
  // Cumulative count of the bucket with upper bound kBounds[i] (i == kBounds.size(): +Inf).
  uint64_t CumulativeCount(size_t i) const;
  double Sum() const { return static_cast<double>(sumNanos_.load(std::memory_order_relaxed)) / 1e9; }

 private:
  std::array<std::atomic<uint64_t>, kBounds.size() + 1> buckets_{};
  std::atomic<uint64_t> count_{0};
  std::atomic<uint64_t> sumNanos_{0};
};

class Registry {
 public:
  // The process's registry, the one /metrics serves.
  static Registry& Global();

  // The series of `name` with `labels`, created on first use. One name has one type and one help text.
  Counter& CounterOf(const std::string& name, const std::string& help, const Labels& labels = {});
  Gauge& GaugeOf(const std::string& name, const std::string& help, const Labels& labels = {});
  Histogram& HistogramOf(const std::string& name, const std::string& help, const Labels& labels = {});
  // A gauge read at each scrape; registering the same name and labels again replaces the reader.
  void GaugeReader(const std::string& name, const std::string& help, std::function<double()> read,
                   const Labels& labels = {});

  // Every series, families in name order.
  std::string Render() const;

 private:
  enum class Type { kCounter, kGauge, kHistogram };
  struct Series {
    std::unique_ptr<Counter> counter;
    std::unique_ptr<Gauge> gauge;
    std::unique_ptr<Histogram> histogram;
    std::function<double()> read;
  };
  struct Family {
    Type type = Type::kCounter;
    std::string help;
    std::map<std::string, Series> series;  // by rendered labels
  };
  Series& SeriesOf(const std::string& name, const std::string& help, Type type, const Labels& labels);

  mutable std::mutex mutex_;
  std::map<std::string, Family> families_;
};

// `{k="v",...}` with the values escaped as the text format wants; empty for no labels.
std::string RenderLabels(const Labels& labels);

}  // namespace ruvo::metrics
