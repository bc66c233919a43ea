/*
 * Keeps a map of rasters, a recency list and a running byte total in step, so a change to one must
 * be matched in the others. Find moves a hit to the front of the list; Put adds there, then Evict
 * trims from the back.
 */
#include "platform/art/raster_cache.h"

namespace ruvo::art {

std::shared_ptr<const Raster> RasterCache::Find(const std::string& name, int width, int height) {
  auto it = entries_.find(Key{name, width, height});
  if (it == entries_.end()) return nullptr;
  // Splicing relinks the node without copying it, so the iterator stored in the entry stays valid.
  lru_.splice(lru_.begin(), lru_, it->second.lru);
  return it->second.raster;
}

void RasterCache::Put(const std::string& name, int width, int height, std::shared_ptr<const Raster> raster) {
  if (!raster) return;
  Key key{name, width, height};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    bytes_ -= it->second.raster->rgba.size();
    lru_.erase(it->second.lru);
    entries_.erase(it);
  }
  lru_.push_front(key);
  bytes_ += raster->rgba.size();
  entries_.emplace(std::move(key), Entry{std::move(raster), lru_.begin()});
  Evict();
}

void RasterCache::Evict() {
  while (bytes_ > budget_ && lru_.size() > 1) {
    auto it = entries_.find(lru_.back());
    bytes_ -= it->second.raster->rgba.size();
    entries_.erase(it);
    lru_.pop_back();
  }
}

void RasterCache::EraseName(const std::string& name) {
  // Sizes are positive, so (name, 0, 0) sorts before all entries of that name, which lie together.
  for (auto it = entries_.lower_bound(Key{name, 0, 0});
       it != entries_.end() && std::get<0>(it->first) == name;) {
    bytes_ -= it->second.raster->rgba.size();
    lru_.erase(it->second.lru);
    it = entries_.erase(it);
  }
}

void RasterCache::Clear() {
  entries_.clear();
  lru_.clear();
  bytes_ = 0;
}

}  // namespace ruvo::art
