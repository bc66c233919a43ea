/*
 * Loads the named styles for buttons, texts, images, colors, text data and transforms from JSON
 * and hands them out by name. LoadFromText runs ReadKind once per kind; ReadKind picks the Read
 * overload for the entry type and builds a list of entries indexed by skin, with gaps filled in.
 * Bad entries are reported and skipped, so the rest of the file still loads. The getters share
 * Lookup, which answers null for an unknown name.
 */
#include "ui/style_library.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/canvas/text_layout.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

namespace ZelkUiFramework {
namespace {

using ruvo::engine::Json;

// Accepts a hex string or an array of three or four numbers; [0.5, 0.5, 0.5] gets alpha 1. Other
// shapes and unreadable strings give the fallback, but an array element that is not a number
// throws, which ReadKind catches.
Color ReadColor(const Json& j, Color fallback) {
  if (j.is_string()) return ruvo::canvas::ParseHexColor(j.get<std::string>()).value_or(fallback);
  if (j.is_array() && j.size() >= 3) {
    Color c{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
    return c;
  }
  return fallback;
}

// A missing or null key keeps the default already in out; a value of the wrong type throws and
// costs the whole skin entry in ReadKind.
template <class T>
void Field(const Json& j, const char* key, T& out) {
  if (auto it = j.find(key); it != j.end() && !it->is_null()) out = it->get<T>();
}

void FieldColor(const Json& j, const char* key, Color& out) {
  // The present value serves as the fallback, so a colour that cannot be read leaves the default.
  if (auto it = j.find(key); it != j.end()) out = ReadColor(*it, out);
}

void Read(const Json& j, ButtonStyle& e) {
  Field(j, "sprite", e.sprite);
  FieldColor(j, "normalColor", e.normalColor);
  FieldColor(j, "hoverColor", e.hoverColor);
  FieldColor(j, "disabledColor", e.disabledColor);
  FieldColor(j, "pressedColor", e.pressedColor);
  Field(j, "buttonHeight", e.buttonHeight);
  Field(j, "verticalPivot", e.verticalPivot);
  Field(j, "cornerRadius", e.cornerRadius);
  // A name that is not a known clip leaves the style's default clip.
  if (auto it = j.find("buttonTapAudioClip"); it != j.end() && it->is_string()) {
    ruvo::AudioClips clip;
    if (ruvo::audioClipFromName(it->get<std::string>(), clip)) e.buttonTapAudioClip = clip;
  }
}

void Read(const Json& j, TextStyle& e) {
  FieldColor(j, "normalColor", e.normalColor);
  FieldColor(j, "selectedColor", e.selectedColor);
  Field(j, "uiFontAsset", e.uiFontAsset);
  Field(j, "fontSize", e.fontSize);
  Field(j, "fontStyle", e.fontStyle);
  // A margin with any other number of values is ignored and the default stays.
  if (auto it = j.find("margin"); it != j.end() && it->is_array() && it->size() == 4)
    e.margin = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

void Read(const Json& j, ImageStyle& e) {
  Field(j, "sprite", e.sprite);
  FieldColor(j, "normalColor", e.normalColor);
  Field(j, "cornerRadius", e.cornerRadius);
}
void Read(const Json& j, ColorStyle& e) {
  FieldColor(j, "color", e.color);
}
void Read(const Json& j, TextDataStyle& e) {
  Field(j, "text", e._text);
}
void Read(const Json& j, TransformStyle& e) {
  Field(j, "transformJson", e.transformJson);
}

// Each style name maps to an object whose keys are skin numbers. A kind missing from the file
// leaves its map as it was.
template <class Style>
void ReadKind(const Json& root, const char* kind, std::map<std::string, std::shared_ptr<Style>>& out,
              std::vector<std::string>* problems) {
  auto it = root.find(kind);
  if (it == root.end() || !it->is_object()) return;
  for (const auto& [name, perSkin] : it->items()) {
    if (!perSkin.is_object()) {
      if (problems) problems->push_back(std::string(kind) + "." + name + ": expected an object of skins");
      continue;
    }
    std::map<int, typename Style::EntryType> entries;
    for (const auto& [skin, value] : perSkin.items()) {
      int index = -1;
      // A key that is not a number throws and leaves index at -1, which the check below refuses.
      try {
        index = std::stoi(skin);
      } catch (...) {
      }
      // The upper limit also bounds the list built below, which has one element for each index up
      // to the highest.
      if (index < 0 || index > 64 || !value.is_object()) {
        if (problems) problems->push_back(std::string(kind) + "." + name + ": bad skin entry '" + skin + "'");
        continue;
      }
      typename Style::EntryType e;
      // Each entry is read on its own, so a wrong type loses this skin's entry but not the others
      // of the same style.
      try {
        Read(value, e);
      } catch (const Json::exception& ex) {
        if (problems) problems->push_back(std::string(kind) + "." + name + "." + skin + ": " + ex.what());
        continue;
      }
      entries[index] = e;
    }
    // With no usable entry the name stays undefined, and Lookup reports it when it is asked for.
    if (entries.empty()) continue;
    auto style = std::make_shared<Style>();
    const int last = entries.rbegin()->first;
    // Skins without an entry get skin 0's, or the lowest one present. Entries A for 0 and B for 2
    // give A, A, B; entries C for 1 and D for 3 give C, C, C, D.
    const auto base = entries.count(0) ? entries[0] : entries.begin()->second;
    style->styles.assign(size_t(last + 1), base);
    for (const auto& [i, e] : entries)
      style->styles[size_t(i)] = e;
    out[name] = style;
  }
}

template <class M>
auto Lookup(const M& m, const std::string& name) -> typename M::mapped_type {
  auto it = m.find(name);
  if (it != m.end()) return it->second;
  // Each map type has its own set, so a name missing from both buttons and texts is reported once
  // for each. The set outlives a reload.
  static std::set<std::string> reported;  // once per name, not once per widget
  if (reported.insert(name).second) ruvo::engine::log::Warn("Style asset '{}' is not defined", name);
  return nullptr;
}

}  // namespace

void TextStyle::ApplyFont(ruvo::canvas::Text& label) const {
  // Sets only the family, bold and italic. The style is a set of bits, so both can be on at once.
  label.font.family = uiFontAsset;
  label.font.bold = (fontStyle & FontStyles::Bold) != 0;
  label.font.italic = (fontStyle & FontStyles::Italic) != 0;
}

StyleLibrary& StyleLibrary::Current() {
  static StyleLibrary library;
  return library;
}

bool StyleLibrary::Load(const std::filesystem::path& file, std::vector<std::string>* problems) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (problems) problems->push_back("cannot read " + file.string());
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadFromText(ss.str(), problems);
}

bool StyleLibrary::LoadFromText(const std::string& text, std::vector<std::string>* problems) {
  auto root = ruvo::engine::ParseJson(text);
  // Checked before the current styles are replaced, so text that does not parse leaves them in
  // place.
  if (!root || !root->is_object()) {
    if (problems) problems->push_back("styles: not a JSON object");
    return false;
  }
  *this = StyleLibrary{};
  // Problems inside a kind do not change the result: from here on the answer is true, even if
  // nothing usable was found.
  ReadKind(*root, "buttons", buttons_, problems);
  ReadKind(*root, "texts", texts_, problems);
  ReadKind(*root, "images", images_, problems);
  ReadKind(*root, "colors", colors_, problems);
  ReadKind(*root, "textData", textData_, problems);
  ReadKind(*root, "transforms", transforms_, problems);
  return true;
}

// Shared ownership keeps a style alive for its holder after a reload, but the holder must ask
// again to see the new one.
std::shared_ptr<UIButtonStyle> StyleLibrary::Button(const std::string& n) const {
  return Lookup(buttons_, n);
}
std::shared_ptr<UITextStyle> StyleLibrary::Text(const std::string& n) const {
  return Lookup(texts_, n);
}
std::shared_ptr<UIImageStyle> StyleLibrary::Image(const std::string& n) const {
  return Lookup(images_, n);
}
std::shared_ptr<UIColorStyle> StyleLibrary::ColorOf(const std::string& n) const {
  return Lookup(colors_, n);
}
std::shared_ptr<UITextDataStyle> StyleLibrary::TextData(const std::string& n) const {
  return Lookup(textData_, n);
}
std::shared_ptr<UITransformStyle> StyleLibrary::Transform(const std::string& n) const {
  return Lookup(transforms_, n);
}

}  // namespace ZelkUiFramework
