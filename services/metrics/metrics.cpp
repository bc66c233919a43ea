/*
 * Keeps counters, gauges and histograms by name and labels and writes them out as Prometheus text.
 * SeriesOf finds or creates a series under the registry's mutex; the references handed out are
 * then updated through relaxed atomics without it. Render holds the same mutex for the whole walk
 * and calls the gauge readers inside it, so a reader must not call back into the registry or it
 * would deadlock.
 */
#include "services/metrics/metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ruvo::metrics {

void Histogram::Observe(double seconds) {
  if (!(seconds >= 0)) seconds = 0;  // also NaN
  size_t bucket = 0;
  // Upper bounds are inclusive: 0.005 stays in the 0.005 bucket, and 0.003 passes three bounds to
  // reach the same one. A value of 12 passes all the bounds and lands in the extra +Inf bucket.
  while (bucket < kBounds.size() && seconds > kBounds[bucket])
    ++bucket;
  buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole nanoseconds so that an integer add is enough. The cap of 1e9 seconds
  // gives 1e18, which fits the 64-bit result of llround; infinity is capped too.
  sumNanos_.fetch_add(static_cast<uint64_t>(std::llround(std::min(seconds, 1e9) * 1e9)),
                      std::memory_order_relaxed);
}

// Each bucket stores only its own observations, so the running total is formed here. An `i` past
// the last bucket gives the total of them all.
uint64_t Histogram::CumulativeCount(size_t i) const {
  uint64_t total = 0;
  for (size_t b = 0; b <= i && b < buckets_.size(); ++b)
    total += buckets_[b].load(std::memory_order_relaxed);
  return total;
}

Registry& Registry::Global() {
  // Created on the first call; C++ makes this initialization thread-safe.
  static Registry registry;
  return registry;
}

// The result is also the key of a series in its family, so label order matters: the same labels in
// another order make a second series.
std::string RenderLabels(const Labels& labels) {
  if (labels.empty()) return {};
  std::string out = "{";
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i) out += ',';
    out += labels[i].first + "=\"";
    for (char c : labels[i].second) {
      // Backslash, quote and newline would break the quoted value: a"b is written as a\"b.
      if (c == '\\') {
        out += "\\\\";
      } else if (c == '"') {
        out += "\\\"";
      } else if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    out += '"';
  }
  return out + "}";
}

Registry::Series& Registry::SeriesOf(const std::string& name, const std::string& help, Type type,
                                     const Labels& labels) {
  std::lock_guard lock(mutex_);
  auto [family, created] = families_.try_emplace(name);
  // The first registration fixes the type and the help text; later calls leave both as they are.
  if (created) {
    family->second.type = type;
    family->second.help = help;
  }
  // Map nodes do not move when others are added, so the returned reference stays valid after the
  // lock is released.
  Series& series = family->second.series[RenderLabels(labels)];
  if (type == Type::kCounter && !series.counter) series.counter = std::make_unique<Counter>();
  if (type == Type::kGauge && !series.gauge && !series.read) series.gauge = std::make_unique<Gauge>();
  if (type == Type::kHistogram && !series.histogram) series.histogram = std::make_unique<Histogram>();
  return series;
}

Counter& Registry::CounterOf(const std::string& name, const std::string& help, const Labels& labels) {
  return *SeriesOf(name, help, Type::kCounter, labels).counter;
}

Gauge& Registry::GaugeOf(const std::string& name, const std::string& help, const Labels& labels) {
  return *SeriesOf(name, help, Type::kGauge, labels).gauge;
}

Histogram& Registry::HistogramOf(const std::string& name, const std::string& help, const Labels& labels) {
  return *SeriesOf(name, help, Type::kHistogram, labels).histogram;
}

void Registry::GaugeReader(const std::string& name, const std::string& help, std::function<double()> read,
                           const Labels& labels) {
  std::lock_guard lock(mutex_);
  auto [family, created] = families_.try_emplace(name);
  if (created) {
    family->second.type = Type::kGauge;
    family->second.help = help;
  }
  Series& series = family->second.series[RenderLabels(labels)];
  // A series shows either a stored gauge or a reader. Keeping both would make Render print the
  // same series twice.
  series.gauge.reset();
  series.read = std::move(read);
}

namespace {
std::string Number(double value) {
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // The shortest text that reads back as the same number.
  char text[32];
  // 17 significant digits are enough for any double to read back exactly, so the loop ends there
  // at the latest. 0.1 already passes at 6 digits and prints as "0.1"; a third needs 16.
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}
// `labels` (rendered, maybe empty) with one more label added at the end.
std::string WithLabel(const std::string& labels, const std::string& extra) {
  if (labels.empty()) return "{" + extra + "}";
  // Drops the closing brace and appends: {path="/room"} with le="5" becomes {path="/room",le="5"}.
  return labels.substr(0, labels.size() - 1) + "," + extra + "}";
}
}  // namespace

std::string Registry::Render() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [name, family] : families_) {
    const char* type = family.type == Type::kCounter ? "counter"
                       : family.type == Type::kGauge ? "gauge"
                                                     : "histogram";
    out += "# HELP " + name + " " + family.help + "\n# TYPE " + name + " " + type + "\n";
    for (const auto& [labels, series] : family.series) {
      if (series.counter) out += name + labels + " " + std::to_string(series.counter->Value()) + "\n";
      if (series.gauge) out += name + labels + " " + std::to_string(series.gauge->Value()) + "\n";
      // Runs the callback now, under the lock, so a slow reader also delays new registrations.
      if (series.read) out += name + labels + " " + Number(series.read()) + "\n";
      if (const Histogram* h = series.histogram.get()) {
        // Goes one step past the last bound to write the +Inf bucket, which the format requires.
        for (size_t i = 0; i <= Histogram::kBounds.size(); ++i) {
          const std::string bound = i < Histogram::kBounds.size() ? Number(Histogram::kBounds[i]) : "+Inf";
          out += name + "_bucket" + WithLabel(labels, "le=\"" + bound + "\"") + " " +
                 std::to_string(h->CumulativeCount(i)) + "\n";
        }
        out += name + "_sum" + labels + " " + Number(h->Sum()) + "\n";
        // The +Inf bucket's count, read above: a scrape during an observation stays consistent.
        out += name + "_count" + labels + " " +
               std::to_string(h->CumulativeCount(Histogram::kBounds.size())) + "\n";
      }
    }
  }
  return out;
}

}  // namespace ruvo::metrics
