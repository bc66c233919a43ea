/*
 * Serves title data and news from two files that may be edited while the server runs. TitleData
 * and LatestNews take the lock, call Refresh and return copies, so callers hold nothing shared.
 * Refresh looks at the files at most once per interval, rereads one only when Changed reports a
 * new time or size, and swaps in the parsed result only if its top level has the right type.
 * SeedDefaults is static and creates the files if they are missing.
 */
#include "services/backend/title_content.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ruvo::backend {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every title data key the game reads at login, with values that need no operator action: no forced
// update, house ads on, a share message, launch interstitial off, voice chat off.
json DefaultTitleData() {
  // Nested objects reach the client as JSON text, because Refresh dumps values that are not
  // strings. The switches at the end are strings already and are served unchanged.
  return json{
      {"roomgameversion_v2020", {{"roomVerAndroid", 0}}},
      // Off until the operator has a game to promote; the picture is one of the house ads' folder
      // (the client fetches only those), the address is the promoted game's page.
      {"crosspromotiondata_v2020",
       {{"showad", false},
        {"picurlandroid", "/ads/ruvo-promotion.svg"},
        {"androidappurl", "https://ruvo.example.org/more-games"}}},
      {"adconfig_v2020",
       {{"admobintandrewardpriority", 1},
        {"admobbannerpriority", 1},
        {"showbanner", true},
        {"showinterstitial", true},
        {"useadaptiveBanner", false}}},
      {"gameconfig_v2020", {{"_configVersion", 1}, {"_dataSample", 1}}},
      {"shareurl_v2020",
       {{"message", "Ruvo runs on Linux, macOS and Windows: ask me for the download link."}}},
      {"gameredirectconfig_v2020",
       {{"android", {{"suspended", false}, {"forceupdate", false}, {"targetapp", ""}}}}},
      {"showinterstitialonlaunch", "false"},
      {"interstitialonlaunchfrequency", "1"},
      {"enableVoiceChat", "false"},
  };
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened gives empty text, which fails to parse in Refresh, so the
  // previous content stays.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteIfMissing(const fs::path& path, const json& content) {
  // An existing file is left alone, so the operator's edits survive a restart.
  if (fs::exists(path)) return;
  // Written under a temporary name and renamed afterwards, so a reader of the real path does not
  // meet a half-written file. The inner scope closes the stream, and so flushes it, before the
  // rename.
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content.dump(2) << "\n";
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

}  // namespace

std::string FormatIsoUtc(int64_t unixMs) {
  std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  int millis = static_cast<int>(unixMs % 1000);
  // Division rounds toward zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1 ms,
  // corrected to -1 s and 999 ms, printed as 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return text;
}

void TitleContent::SeedDefaults(const fs::path& dataDir, int64_t nowMs) {
  fs::create_directories(dataDir);
  WriteIfMissing(dataDir / "title-data.json", DefaultTitleData());
  WriteIfMissing(dataDir / "news.json",
                 json::array({{{"newsId", "welcome"},
                               {"title", "Welcome to Ruvo"},
                               {"body",
                                "Match the colour or the number, shout Ruvo when you are down to your last "
                                "playable card, and empty your hand first. Have fun!"},
                               {"timestamp", FormatIsoUtc(nowMs)}}}));
}

// Both contents start as empty objects rather than null, so they can be dereferenced even if no
// file was ever read.
TitleContent::TitleContent(fs::path dataDir, int64_t checkIntervalMs)
    : checkIntervalMs_(checkIntervalMs),
      titleFile_{dataDir / "title-data.json"},
      newsFile_{dataDir / "news.json"},
      titleData_(std::make_shared<std::map<std::string, std::string>>()),
      news_(std::make_shared<std::vector<NewsItem>>()) {}

bool TitleContent::Changed(Watched& file) {
  std::error_code ec;
  const auto mtime = fs::last_write_time(file.path, ec);
  if (ec) return false;  // a missing file keeps what was read last
  const auto size = fs::file_size(file.path, ec);
  // The initial size is the largest possible value, which makes the first look at an existing file
  // count as a change.
  if (ec || (mtime == file.mtime && size == file.size)) return false;
  // Recorded before the content is parsed, so a broken file is reported once and not read again
  // until it is edited.
  file.mtime = mtime;
  file.size = size;
  return true;
}

void TitleContent::Refresh(int64_t steadyNowMs) {
  // The INT64_MIN test lets the first call through and avoids overflow in the subtraction. With an
  // interval of 1000 and a last check at 5000, a call at 5999 returns and one at 6000 looks at the
  // files.
  if (lastCheckMs_ != INT64_MIN && steadyNowMs - lastCheckMs_ < checkIntervalMs_) return;
  lastCheckMs_ = steadyNowMs;
  if (Changed(titleFile_)) {
    // The last argument turns exceptions off: bad JSON gives a discarded value, which is not an
    // object.
    json doc = json::parse(ReadFile(titleFile_.path), nullptr, false);
    if (!doc.is_object()) {
      spdlog::error("{}: not a JSON object; keeping the previous title data", titleFile_.path.string());
    } else {
      auto data = std::make_shared<std::map<std::string, std::string>>();
      for (auto& [key, value] : doc.items()) {
        (*data)[key] = value.is_string() ? value.get<std::string>() : value.dump();
      }
      titleData_ = std::move(data);
      spdlog::info("title data loaded: {} keys", titleData_->size());
    }
  }
  if (Changed(newsFile_)) {
    json doc = json::parse(ReadFile(newsFile_.path), nullptr, false);
    if (!doc.is_array()) {
      spdlog::error("{}: not a JSON array; keeping the previous news", newsFile_.path.string());
    } else {
      auto items = std::make_shared<std::vector<NewsItem>>();
      for (size_t i = 0; i < doc.size(); ++i) {
        const json& entry = doc[i];
        if (!entry.is_object()) continue;
        auto text = [&](const char* name) {
          auto it = entry.find(name);
          return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        NewsItem item{text("newsId"), text("title"), text("body"), text("timestamp")};
        // The fallback id is the entry's place in the file before sorting, so the third entry
        // becomes "2".
        if (item.newsId.empty()) item.newsId = std::to_string(i);
        items->push_back(std::move(item));
      }
      // Comparing text gives time order because ISO 8601 UTC stamps of one format sort that way.
      // Entries without a timestamp go last, and equal stamps keep their file order.
      std::stable_sort(items->begin(), items->end(),
                       [](const NewsItem& a, const NewsItem& b) { return a.timestamp > b.timestamp; });
      news_ = std::move(items);
    }
  }
}

std::map<std::string, std::string> TitleContent::TitleData(int64_t steadyNowMs) {
  std::lock_guard lock(mutex_);
  Refresh(steadyNowMs);
  return *titleData_;
}

std::vector<NewsItem> TitleContent::LatestNews(size_t count, int64_t steadyNowMs) {
  std::lock_guard lock(mutex_);
  Refresh(steadyNowMs);
  // Clamped to the list's size, so asking for 10 of 3 items returns 3.
  std::vector<NewsItem> out(news_->begin(), news_->begin() + std::min(count, news_->size()));
  return out;
}

}  // namespace ruvo::backend
