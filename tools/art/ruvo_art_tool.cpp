// ruvo-art: looks at and checks Ruvo's generated art and sound.
//   ruvo-art sheet OUT.png      contact sheet of every sprite (cards at hand and opponent size, ...)
//   ruvo-art render NAME W H OUT.png
//   ruvo-art check              rasterises every sprite and clip reference; non-zero exit on a problem
//   ruvo-art sounds [DIR]       synthesises the effects and the music loop into DIR (assets/sound)
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mock_table.h"
#include "platform/art/card_art.h"
#include "platform/art/raster.h"
#include "platform/art/sprite_catalogue.h"
#include "svg_compose.h"

#if __has_include("platform/art/sound_synth.h")
#include "platform/art/sound_synth.h"
// Defined when the header is there, so the tool still builds without the sound code; the sounds
// subcommand is then left out.
#define RUVO_ART_HAS_SOUND 1
#endif
#if __has_include("platform/art/anim_clip.h")
#include "platform/art/anim_clip.h"
// Without it the film subcommand is left out, and Check() skips the clip files and reports 0
// clips.
#define RUVO_ART_HAS_ANIM 1
#endif

namespace art = ruvo::art;
namespace fs = std::filesystem;

namespace {

// Gives an opaque canvas of one colour. The width is widened to size_t before multiplying, since a
// large sheet can need more bytes than an int can hold: 20000 x 30000 x 4 is 2.4 billion.
art::Raster Canvas(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  art::Raster out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = r;
    out.rgba[i + 1] = g;
    out.rgba[i + 2] = b;
    out.rgba[i + 3] = 255;
  }
  return out;
}

// Fits a sprite of natural size into a box, keeping its aspect ratio.
std::pair<int, int> Fit(art::SpriteCatalogue& cat, const std::string& name, int box) {
  auto size = cat.NaturalSize(name);
  if (!size) return {box, box};
  // The smaller ratio wins, so both sides fit. A 200 x 100 sprite in a box of 128 gets min(0.64,
  // 1.28) = 0.64 and becomes 128 x 64.
  const double s = std::min(box / size->width, box / size->height);
  // Truncation could turn a very thin side into 0, so each side is kept at 1 pixel or more.
  return {std::max(1, static_cast<int>(size->width * s)), std::max(1, static_cast<int>(size->height * s))};
}

// One block of the contact sheet, drawn as a grid of equal cells. Sheet() stacks the blocks from
// top to bottom in list order.
struct Section {
  std::vector<std::string> names;
  int cellW, cellH;
  bool fit;  // keep aspect inside the cell instead of using the cell size
};

// Works in two passes over the same sections: the first measures the sheet, the second draws into
// it. The column, row and padding sums have to agree in both, or sprites land outside the measured
// area. Returns 1 when the PNG can't be written and 2 when it was written but a sprite came out as
// a placeholder.
int Sheet(const fs::path& assets, const std::string& out, int columns) {
  std::vector<std::string> problems;
  auto cat = art::SpriteCatalogue::LoadDirectory(assets / "art", &problems);
  std::vector<std::string> cards, avatars, others;
  for (const auto& code : art::AllCardCodes())
    cards.push_back(art::CardSpriteName(code));
  cards.emplace_back(art::kCardBackSprite);
  for (int i = 0; i < art::kGuestAvatarCount; ++i)
    avatars.push_back(art::AvatarSpriteName(i));
  // Names already placed in the card and avatar blocks, so that the block of other sprites doesn't
  // repeat them.
  const std::set<std::string> shownAbove = [&] {
    std::set<std::string> names(cards.begin(), cards.end());
    names.insert(avatars.begin(), avatars.end());
    return names;
  }();
  for (const auto& name : cat.Names()) {
    // rfind with position 0 can match only at the start, so this is a prefix test. Tables are kept
    // out because they get wider cells of their own below.
    if (!shownAbove.count(name) && name.rfind("table_", 0) != 0) others.push_back(name);
  }
  std::vector<std::string> tables;
  for (const auto& name : cat.Names())
    if (name.rfind("table_", 0) == 0) tables.push_back(name);

  // Cards appear twice, at hand size and at opponent size, to judge them at both. Only the mixed
  // sprites keep their aspect ratio; the other blocks stretch to the cell.
  const std::vector<Section> sections = {{cards, 120, 180, false},
                                         {cards, 40, 60, false},
                                         {avatars, 96, 96, false},
                                         {others, 128, 128, true},
                                         {tables, 320, 180, false}};
  const int pad = 10;
  int width = 0, height = pad;
  for (const auto& s : sections) {
    // The columns option counts cells 120 wide, and other cell widths are converted from it. With
    // 14 columns there is room for 1680 / 40 = 42 small cards or 1680 / 320 = 5 tables, capped by
    // the number of names.
    const int cols = std::min<int>(columns * 120 / s.cellW, static_cast<int>(s.names.size()));
    width = std::max(width, pad + cols * (s.cellW + pad));
    // Rounds up so that a part-filled last row counts: 30 names in 14 columns give (30 + 13) / 14
    // = 3 rows.
    const int rows = (static_cast<int>(s.names.size()) + cols - 1) / std::max(1, cols);
    height += rows * (s.cellH + pad) + pad * 2;
  }
  art::Raster sheet = Canvas(width, height, 0x1F, 0x4E, 0x4A);
  int y = pad;
  int failures = 0;
  for (const auto& s : sections) {
    const int cols = std::max(1, std::min<int>(columns * 120 / s.cellW, static_cast<int>(s.names.size())));
    for (size_t i = 0; i < s.names.size(); ++i) {
      auto [w, h] = s.fit ? Fit(cat, s.names[i], s.cellW) : std::pair{s.cellW, s.cellH};
      auto sprite = cat.Get(s.names[i], w, h);
      // A placeholder is counted and reported but still drawn, so one bad sprite doesn't stop the
      // sheet.
      if (sprite.placeholder) {
        ++failures;
        std::fprintf(stderr, "%s: %s\n", s.names[i].c_str(), sprite.error.c_str());
      }
      // Column times cell step, plus half of the unused space to centre the sprite. One of 128 x
      // 64 in a 128 x 128 cell moves down by (128 - 64) / 2 = 32.
      const int cx = pad + static_cast<int>(i % cols) * (s.cellW + pad) + (s.cellW - w) / 2;
      const int cy = y + static_cast<int>(i / cols) * (s.cellH + pad) + (s.cellH - h) / 2;
      art::Blit(*sprite.raster, sheet, cx, cy);
    }
    y += ((static_cast<int>(s.names.size()) + cols - 1) / cols) * (s.cellH + pad) + pad * 2;
  }
  std::string error;
  if (!art::WritePng(sheet, out, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s (%dx%d), %d sprite(s) missing or broken\n", out.c_str(), width, height, failures);
  return failures == 0 ? 0 : 2;
}

// Writes the image even when the sprite is a placeholder, and tells the two cases apart by exit
// code: 0 for a real sprite, 2 for a placeholder, 1 when writing failed.
int Render(const fs::path& assets, const std::string& name, int w, int h, const std::string& out) {
  std::vector<std::string> problems;
  auto cat = art::SpriteCatalogue::LoadDirectory(assets / "art", &problems);
  auto sprite = cat.Get(name, w, h);
  if (sprite.placeholder) std::fprintf(stderr, "%s: %s\n", name.c_str(), sprite.error.c_str());
  std::string error;
  if (!art::WritePng(*sprite.raster, out, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return sprite.placeholder ? 2 : 0;
}

// A row of chosen sprites at one size, on the table colour and on white, for close looks.
int Strip(const fs::path& assets, const std::vector<std::string>& names, int w, int h,
          const std::string& out) {
  std::vector<std::string> problems;
  auto cat = art::SpriteCatalogue::LoadDirectory(assets / "art", &problems);
  const int pad = 8;
  const int n = static_cast<int>(names.size());
  // Two rows with padding around them. Three sprites of 120 x 180 give 8 + 3 * 128 = 392 wide and
  // 2 * 188 + 8 = 384 high.
  art::Raster strip = Canvas(pad + n * (w + pad), 2 * (h + pad) + pad, 0x1F, 0x4E, 0x4A);
  art::Raster light = Canvas(strip.width, h + pad * 2, 0xF4, 0xF4, 0xF4);
  // The light band covers the lower row and its padding: at height 180 it starts at 188, is 196
  // high and so ends exactly at the strip's bottom edge of 384.
  art::Blit(light, strip, 0, h + pad);
  int failures = 0;
  for (int i = 0; i < n; ++i) {
    auto sprite = cat.Get(names[i], w, h);
    failures += sprite.placeholder;
    art::Blit(*sprite.raster, strip, pad + i * (w + pad), pad);
    art::Blit(*sprite.raster, strip, pad + i * (w + pad), h + pad * 2);
  }
  std::string error;
  if (!art::WritePng(strip, out, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return failures == 0 ? 0 : 2;
}

// Gives no value for an unknown name. main() dereferences the result unchecked, relying on the
// list of names its --vision option accepts, so the two lists must be kept the same.
std::optional<art::tool::Vision> VisionFromName(const std::string& name) {
  if (name == "normal") return art::tool::Vision::Normal;
  if (name == "deutan") return art::tool::Vision::Deutan;
  if (name == "protan") return art::tool::Vision::Protan;
  if (name == "grey") return art::tool::Vision::Grey;
  return std::nullopt;
}

int Mock(const fs::path& assets, const std::string& out, bool picker, art::tool::Vision vision) {
  std::vector<std::string> problems;
  auto cat = art::SpriteCatalogue::LoadDirectory(assets / "art", &problems);
  std::string error;
  // The size has to match the one MockTableSvg() lays out for, or the still is scaled.
  auto raster = art::RasterizeSvg(art::tool::MockTableSvg(cat, picker), 1280, 720, &error);
  if (!raster) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Changes the finished pixels in place, so it has to come after rasterising and before the PNG
  // is written.
  art::tool::SimulateVision(*raster, vision);
  if (!art::WritePng(*raster, out, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Collects every problem in one list instead of stopping at the first, so a single run shows them
// all. The exit code is 1 as soon as the list holds anything.
int Check(const fs::path& assets) {
  std::vector<std::string> problems;
  auto cat = art::SpriteCatalogue::LoadDirectory(assets / "art", &problems);
  for (const auto& name : cat.Names()) {
    auto size = cat.NaturalSize(name);
    // Sprites are tried at their natural size; one without a known size is still tried, at 64 x
    // 64.
    const int w = size ? static_cast<int>(size->width) : 64, h = size ? static_cast<int>(size->height) : 64;
    auto sprite = cat.Get(name, w, h);
    if (sprite.placeholder) problems.push_back(name + ": " + sprite.error);
  }
  // The loop above sees just the names the catalogue has. Going through the card codes finds a
  // card that has no sprite at all.
  for (const auto& code : art::AllCardCodes()) {
    if (!cat.Has(art::CardSpriteName(code))) problems.push_back("no sprite for card " + code);
  }
  int clips = 0;
#ifdef RUVO_ART_HAS_ANIM
  std::error_code ec;
  // With the error code, a directory that can't be opened gives an empty loop instead of an
  // exception, so a missing anim directory is not a problem here.
  for (const auto& entry : fs::directory_iterator(assets / "anim", ec)) {
    if (entry.path().extension() != ".json") continue;
    std::string error;
    auto clip = art::LoadClipFile(entry.path(), &error);
    if (!clip) {
      problems.push_back(entry.path().string() + ": " + error);
      continue;
    }
    ++clips;
    // Clips refer to sprites by name, so a renamed or deleted sprite shows up here.
    for (const auto& sprite : clip->SpriteNames()) {
      if (!cat.Has(sprite))
        problems.push_back(entry.path().filename().string() + " uses missing sprite " + sprite);
    }
  }
#endif
  for (const auto& p : problems)
    std::fprintf(stderr, "%s\n", p.c_str());
  std::printf("%zu sprites, %d clips, %zu problem(s)\n", cat.Names().size(), clips, problems.size());
  return problems.empty() ? 0 : 1;
}

#ifdef RUVO_ART_HAS_ANIM
// One frame of a clip as SVG, to look at timing and placement.
std::string FrameSvg(const art::Clip& clip, const art::Sequence& seq, float t, art::SpriteCatalogue& cat) {
  std::vector<art::LayerState> layers;
  art::SampleSequence(seq, t, layers);
  art::tool::SvgComposer svg(cat, clip.width, clip.height);
  // Layer positions count from the middle of the clip, while the composer counts from the top left
  // corner. In a clip 200 wide, x = -30 becomes 100 - 30 = 70.
  for (const auto& l : layers)
    svg.Sprite(*l.sprite, clip.width / 2 + l.x, clip.height / 2 + l.y, l.width, l.height, l.rotation,
               l.opacity, l.tint);
  return svg.Document();
}

// A row of frames of one sequence, evenly spread over its duration, on the table colour.
int Film(const fs::path& assets, const std::string& clipName, const std::string& seqName, int frames,
         const std::string& out) {
  std::vector<std::string> problems;
  auto cat = art::SpriteCatalogue::LoadDirectory(assets / "art", &problems);
  std::string error;
  auto clip = art::LoadClipFile(assets / "anim" / (clipName + ".json"), &error);
  if (!clip) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const art::Sequence* seq = clip->Find(seqName);
  if (!seq) {
    std::fprintf(stderr, "no sequence %s in %s\n", seqName.c_str(), clipName.c_str());
    return 1;
  }
  const int w = static_cast<int>(clip->width), h = static_cast<int>(clip->height);
  art::Raster strip = Canvas(frames * w, h, 0x1F, 0x4E, 0x4A);
  for (int i = 0; i < frames; ++i) {
    // Dividing by frames - 1 puts the first frame at 0 and the last at the full duration: eight
    // frames over 0.7 s are 0.1 s apart. With one frame the divisor stays 1 and the time is 0.
    const float t = seq->duration * i / std::max(1, frames - 1);
    auto frame = art::RasterizeSvg(FrameSvg(*clip, *seq, t, cat), w, h, &error);
    // One failed frame ends the run before anything is written, so there is no partly filled
    // strip.
    if (!frame) {
      std::fprintf(stderr, "frame %d: %s\n", i, error.c_str());
      return 1;
    }
    art::Blit(*frame, strip, i * w, 0);
  }
  if (!art::WritePng(strip, out, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Looks at and checks Ruvo's generated art and sound"};
  // The default comes from the build; --assets replaces it for every subcommand.
  std::string assets = RUVO_ASSET_DIR;
  app.add_option("--assets", assets, "assets directory")->capture_default_str();
  app.require_subcommand(1);

  auto* sheet = app.add_subcommand("sheet", "write a contact sheet PNG of every sprite");
  std::string sheetOut = "contact_sheet.png";
  int columns = 14;
  sheet->add_option("out", sheetOut, "PNG file to write");
  sheet->add_option("--columns", columns, "cards per row at hand size")->check(CLI::Range(1, 60));

  auto* render = app.add_subcommand("render", "rasterise one sprite to a PNG");
  std::string name, renderOut;
  int w = 0, h = 0;
  render->add_option("name", name)->required();
  render->add_option("width", w)->required()->check(CLI::Range(1, art::kMaxRasterSide));
  render->add_option("height", h)->required()->check(CLI::Range(1, art::kMaxRasterSide));
  render->add_option("out", renderOut)->required();

  auto* strip = app.add_subcommand("strip", "a row of chosen sprites at one size");
  std::vector<std::string> stripNames;
  std::string stripOut;
  int sw = 120, sh = 180;
  strip->add_option("out", stripOut)->required();
  strip->add_option("width", sw)->required()->check(CLI::Range(1, 2048));
  strip->add_option("height", sh)->required()->check(CLI::Range(1, 2048));
  strip->add_option("names", stripNames)->required();

  auto* mock = app.add_subcommand("mock", "a 1280x720 still of a 4-seat table made of the sprites");
  std::string mockOut = "mock_table.png", visionName = "normal";
  bool picker = false;
  mock->add_option("out", mockOut);
  mock->add_flag("--picker", picker, "dim the table and show the colour picker");
  mock->add_option("--vision", visionName, "normal, deutan, protan or grey")
      ->check(CLI::IsMember({"normal", "deutan", "protan", "grey"}));

  auto* check = app.add_subcommand("check", "rasterise every sprite and check clip references");

#ifdef RUVO_ART_HAS_ANIM
  auto* film = app.add_subcommand("film", "a row of frames of one clip sequence");
  std::string filmClip, filmSeq, filmOut;
  int filmFrames = 8;
  film->add_option("clip", filmClip, "clip file stem in <assets>/anim")->required();
  film->add_option("sequence", filmSeq)->required();
  film->add_option("out", filmOut)->required();
  film->add_option("--frames", filmFrames)->check(CLI::Range(1, 64));
#endif
#ifdef RUVO_ART_HAS_SOUND
  auto* sounds = app.add_subcommand("sounds", "synthesise the effects and the music loop");
  std::string soundDir;
  sounds->add_option("dir", soundDir, "output directory (default: <assets>/sound)");
#endif

  // Returns from main on a parse error or a help request, so the code below can count on required
  // values being present and ranges checked.
  CLI11_PARSE(app, argc, argv);
  // A subcommand converts to true when it was given on the command line. Exactly one is required,
  // so the order of these tests doesn't matter.
  if (*sheet) return Sheet(assets, sheetOut, columns);
  if (*render) return Render(assets, name, w, h, renderOut);
  if (*check) return Check(assets);
  if (*mock) return Mock(assets, mockOut, picker, *VisionFromName(visionName));
  if (*strip) return Strip(assets, stripNames, sw, sh, stripOut);
#ifdef RUVO_ART_HAS_ANIM
  if (*film) return Film(assets, filmClip, filmSeq, filmFrames, filmOut);
#endif
#ifdef RUVO_ART_HAS_SOUND
  // Without a directory argument the output follows --assets, because the default is built here,
  // after parsing.
  if (*sounds) return art::WriteAllSounds(soundDir.empty() ? fs::path(assets) / "sound" : fs::path(soundDir));
#endif
  return 0;
}
