#include "services/metrics/metrics.h"

#include <gtest/gtest.h>

namespace ruvo::metrics {
namespace {

// Every line a scraper reads: help and type once per family, label values escaped, histogram buckets
// cumulative up to +Inf, with the sum and the count.
TEST(MetricsRegistry, RendersThePrometheusTextFormat) {
  Registry registry;
  registry.CounterOf("t_requests_total", "Requests", {{"route", "a\"b\\c\nd"}, {"status", "200"}}).Add(3);
  registry.GaugeOf("t_open", "Open").Add(2);
  registry.GaugeReader("t_rooms", "Rooms", [] { return 7.0; });
  auto& latency = registry.HistogramOf("t_latency_seconds", "Latency", {{"path", "/room"}});
  for (double seconds : {0.0002, 0.003, 0.003, 20.0})
    latency.Observe(seconds);
  const std::string text = registry.Render();
  for (const char* line : {
           "# HELP t_requests_total Requests\n# TYPE t_requests_total counter\n",
           "t_requests_total{route=\"a\\\"b\\\\c\\nd\",status=\"200\"} 3\n",
           "# TYPE t_open gauge\nt_open 2\n",
           "t_rooms 7\n",
           "# TYPE t_latency_seconds histogram\n",
           "t_latency_seconds_bucket{path=\"/room\",le=\"0.0005\"} 1\n",
           "t_latency_seconds_bucket{path=\"/room\",le=\"0.0025\"} 1\n",
           "t_latency_seconds_bucket{path=\"/room\",le=\"0.005\"} 3\n",
           "t_latency_seconds_bucket{path=\"/room\",le=\"10\"} 3\n",
           "t_latency_seconds_bucket{path=\"/room\",le=\"+Inf\"} 4\n",
           "t_latency_seconds_sum{path=\"/room\"} 20.0062\n",
           "t_latency_seconds_count{path=\"/room\"} 4\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
  // The same name and labels are the same series.
  registry.CounterOf("t_requests_total", "Requests", {{"route", "a\"b\\c\nd"}, {"status", "200"}}).Add();
  EXPECT_NE(registry.Render().find("status=\"200\"} 4\n"), std::string::npos);
}

}  // namespace
}  // namespace ruvo::metrics
