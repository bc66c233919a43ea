// Title data (the game's remote configuration) and title news, read from two files in the data directory
// that the operator edits: "title-data.json" (an object of key -> value; strings are served as they are,
// any other JSON value as its compact JSON text) and "news.json" (an array of {title, body, timestamp}).
// A changed file is picked up by the next request; a file that no longer parses keeps the last good copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ruvo::backend {

struct NewsItem {
  std::string newsId;
  std::string title;
  std::string body;
  std::string timestamp;  // ISO 8601 UTC
};

class TitleContent {
 public:
  // `checkIntervalMs`: how often the files' modification times are looked at (0 = every request).
  explicit TitleContent(std::filesystem::path dataDir, int64_t checkIntervalMs = 1000);

  // Writes the default title data and the welcome news item when the files do not exist yet.
  static void SeedDefaults(const std::filesystem::path& dataDir, int64_t nowMs);

  std::map<std::string, std::string> TitleData(int64_t steadyNowMs);
  // Newest first, at most `count`.
  std::vector<NewsItem> LatestNews(size_t count, int64_t steadyNowMs);

 private:
  struct Watched {
    std::filesystem::path path;
    std::filesystem::file_time_type mtime{};
    uintmax_t size = static_cast<uintmax_t>(-1);
  };
  void Refresh(int64_t steadyNowMs);
  static bool Changed(Watched& file);

  std::mutex mutex_;
  int64_t checkIntervalMs_;
  int64_t lastCheckMs_ = INT64_MIN;
  Watched titleFile_;
  Watched newsFile_;
  std::shared_ptr<const std::map<std::string, std::string>> titleData_;
  std::shared_ptr<const std::vector<NewsItem>> news_;
};

// "2026-12-21T00:00:00.000Z"
std::string FormatIsoUtc(int64_t unixMs);

}  // namespace ruvo::backend
