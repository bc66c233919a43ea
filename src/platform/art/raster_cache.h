// Rasters by (sprite name, pixel size), so a sprite drawn at the same size twice is rasterised once.
// Least recently used entries are dropped once the cache holds more than its byte budget. Main thread only.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/art/raster.h"

namespace ruvo::art {

class RasterCache {
 public:
  explicit RasterCache(size_t byteBudget = 256u << 20) : budget_(byteBudget) {}

  // The cached raster, or null. A hit makes the entry the most recently used.
  std::shared_ptr<const Raster> Find(const std::string& name, int width, int height);
  // Stores (replacing an entry with the same key) and evicts old entries over budget. The raster just
  // stored is never evicted by its own insertion, even when it alone exceeds the budget.
  void Put(const std::string& name, int width, int height, std::shared_ptr<const Raster> raster);
  // Drops every size of one sprite (its source changed).
  void EraseName(const std::string& name);
  void Clear();

  size_t Bytes() const { return bytes_; }
  size_t Size() const { return entries_.size(); }

 private:
  using Key = std::tuple<std::string, int, int>;
  struct Entry {
    std::shared_ptr<const Raster> raster;
    std::list<Key>::iterator lru;
  };
  void Evict();

  size_t budget_;
  size_t bytes_ = 0;
  std::list<Key> lru_;  // front = most recently used
  std::map<Key, Entry> entries_;
};

}  // namespace ruvo::art
