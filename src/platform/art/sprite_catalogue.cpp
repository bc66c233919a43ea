/*
 * Maps sprite names to SVG text and turns that text into cached rasters on request. Loading only
 * reads files; parsing waits until Get or NaturalSize needs it. Get tries the cache, then the
 * remembered failures, then a real render, and falls back to a placeholder. Add clears what was
 * derived from the old text under that name.
 */
#include "platform/art/sprite_catalogue.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ruvo::art {
namespace {

// Art files are a few kilobytes; anything this large is not one of ours.
constexpr std::uintmax_t kMaxSvgBytes = 4u << 20;

}  // namespace

SpriteCatalogue SpriteCatalogue::LoadDirectory(const std::filesystem::path& dir,
                                               std::vector<std::string>* problems) {
  namespace fs = std::filesystem;
  SpriteCatalogue catalogue;
  auto problem = [&](std::string text) {
    spdlog::warn("art: {}", text);
    if (problems) problems->push_back(std::move(text));
  };
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    problem("art directory " + dir.string() + " does not exist or is not a directory");
    return catalogue;
  }
  std::map<std::string, fs::path> seenAt;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
  if (ec) {
    problem("cannot list " + dir.string() + ": " + ec.message());
    return catalogue;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      problem("cannot list " + dir.string() + ": " + ec.message());
      break;
    }
    const fs::path& path = it->path();
    if (!it->is_regular_file(ec) || path.extension() != ".svg") continue;
    const std::string name = path.stem().string();
    // The first file met keeps the name, and directory order is unspecified, so which one wins can
    // vary. Names are noted only after a successful read, so an unreadable file does not block a
    // readable one with the same stem.
    if (auto prev = seenAt.find(name); prev != seenAt.end()) {
      problem("sprite " + name + " is defined twice: " + prev->second.string() + " and " + path.string());
      continue;
    }
    const auto size = fs::file_size(path, ec);
    // Checked before reading, so an oversized file is never loaded; one of exactly 4194304 bytes
    // still passes.
    if (ec || size > kMaxSvgBytes) {
      problem("cannot read " + path.string() + (ec ? ": " + ec.message() : ": file too large"));
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that would not open. An empty file passes here and fails later, when it is
    // rendered.
    if (!in && !in.eof()) {
      problem("cannot read " + path.string());
      continue;
    }
    seenAt.emplace(name, path);
    catalogue.sources_.emplace(name, std::move(text).str());
  }
  return catalogue;
}

void SpriteCatalogue::Add(const std::string& name, std::string svg) {
  // Everything remembered about the old text goes with it, including the logged complaint, so a
  // new failure is reported again. Sprites already handed out share ownership of their raster and
  // keep the old picture.
  sources_[name] = std::move(svg);
  broken_.erase(name);
  naturalSizes_.erase(name);
  complainedAbout_.erase(name);
  cache_.EraseName(name);
}

std::vector<std::string> SpriteCatalogue::Names() const {
  std::vector<std::string> names;
  names.reserve(sources_.size());
  for (const auto& [name, svg] : sources_)
    names.push_back(name);
  return names;
}

// The pointer survives additions under other names, since map nodes do not move; Add with the same
// name changes the text behind it.
const std::string* SpriteCatalogue::Source(const std::string& name) const {
  auto it = sources_.find(name);
  return it == sources_.end() ? nullptr : &it->second;
}

std::optional<SvgSize> SpriteCatalogue::NaturalSize(const std::string& name) const {
  if (auto it = naturalSizes_.find(name); it != naturalSizes_.end()) return it->second;
  const std::string* svg = Source(name);
  if (!svg) return std::nullopt;
  // Failures are stored as well, so a broken sprite is not parsed again here. This writes to a
  // mutable member, so calls from several threads need a lock despite the const.
  return naturalSizes_[name] = IntrinsicSvgSize(*svg);
}

void SpriteCatalogue::Complain(const std::string& name, const std::string& error) {
  if (complainedAbout_.insert(name).second) spdlog::warn("art: sprite {}: {}", name, error);
}

Sprite SpriteCatalogue::Get(const std::string& name, int width, int height) {
  // Done before the lookup so that the key matches the raster's real size: requests for 0 and 1
  // share an entry.
  width = std::clamp(width, 1, kMaxRasterSide);
  height = std::clamp(height, 1, kMaxRasterSide);
  Sprite sprite;
  if (auto cached = cache_.Find(name, width, height)) {
    sprite.raster = std::move(cached);
    // Placeholders are cached as ordinary rasters, so the flag and the reason have to come from
    // broken_.
    if (auto it = broken_.find(name); it != broken_.end()) {
      sprite.placeholder = true;
      sprite.error = it->second;
    }
    return sprite;
  }
  const std::string* svg = Source(name);
  std::string error;
  std::optional<Raster> raster;
  if (!svg) {
    error = "no such sprite in the art catalogue";
  } else if (auto known = broken_.find(name); known != broken_.end()) {
    error = known->second;  // already failed at another size: do not parse it again
  } else {
    raster = RasterizeSvg(*svg, width, height, &error);
  }
  if (!raster) {
    // Recorded only for names that have a source; a missing name is looked up afresh each time.
    if (svg) broken_[name] = error;
    Complain(name, error);
    sprite.placeholder = true;
    sprite.error = error;
    raster = PlaceholderRaster(width, height);
  }
  sprite.raster = std::make_shared<const Raster>(std::move(*raster));
  // Placeholders of missing names are not cached: the name may be added later.
  if (svg) cache_.Put(name, width, height, sprite.raster);
  return sprite;
}

}  // namespace ruvo::art
