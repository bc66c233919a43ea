// Per-skin style assets: each holds one entry per skin index, and the entry of the current skin is the
// one every styled widget applies (index 0 when Game::useGameSkinCleaner is set; none when the list is
// shorter than the index, and then the widget keeps its look).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cards/game.h"
#include "common/sound_manager.h"
#include "platform/canvas/clip_player.h"
#include "platform/canvas/text.h"
#include "platform/engine/math.h"

namespace ZelkUiFramework {

using ruvo::engine::Color;

struct ColorStyle {
  Color color{1, 1, 1, 1};
};

// A picture by sprite name (empty: a flat shape), with the corner radius the flat shape gets.
struct ImageStyle {
  std::string sprite;
  Color normalColor{1, 1, 1, 1};
  float cornerRadius = 0;
};

struct ButtonStyle {
  std::string sprite;
  Color normalColor{1, 1, 1, 1};
  Color hoverColor{0.95f, 0.95f, 0.95f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 1};
  Color pressedColor{0.8f, 0.8f, 0.8f, 1};
  int buttonHeight = 100;
  float verticalPivot = 0.5f;
  ruvo::AudioClips buttonTapAudioClip = ruvo::AudioClips::ButtonTap;
  float cornerRadius = 24;
};

// Flags of the text renderer.
enum FontStyles : int { Normal = 0, Bold = 1, Italic = 2 };

struct TextStyle {
  Color normalColor{1, 1, 1, 1};
  Color selectedColor{1, 0.85f, 0.2f, 1};
  std::string uiFontAsset = "DejaVuSans";  // font family
  float fontSize = 36;
  ruvo::canvas::Margins margin;
  int fontStyle = FontStyles::Normal;
  // Font family and style flags onto a label (not the size).
  void ApplyFont(ruvo::canvas::Text& label) const;
};

struct TextDataStyle {
  std::string _text;
  const std::string& text() const { return _text; }
};

struct FlashStyle {
  std::shared_ptr<ruvo::canvas::Clip> clip;
};

struct TransformStyle {
  std::string transformJson;
};

class UIStyle {
 public:
  virtual ~UIStyle() = default;
};

template <class Entry>
class UIStyleOf : public UIStyle {
 public:
  using EntryType = Entry;
  std::vector<Entry> styles = std::vector<Entry>(1);

  std::vector<Entry>& allStyles() { return styles; }
  void setAllStyles(std::vector<Entry> all) { styles = std::move(all); }
  static size_t CurrentIndex() { return size_t(std::max(0, ruvo::Game::currentSkinIndex())); }
  const Entry* currentStyle() const {
    return CurrentIndex() < styles.size() ? &styles[CurrentIndex()] : nullptr;
  }
  Entry* currentStyle() { return CurrentIndex() < styles.size() ? &styles[CurrentIndex()] : nullptr; }
};

class UIColorStyle : public UIStyleOf<ColorStyle> {};
class UIImageStyle : public UIStyleOf<ImageStyle> {};
class UISpriteRendererStyle : public UIStyleOf<ImageStyle> {};
class UIButtonStyle : public UIStyleOf<ButtonStyle> {};
class UITextStyle : public UIStyleOf<TextStyle> {};
class UITextDataStyle : public UIStyleOf<TextDataStyle> {};
class UIFlashStyle : public UIStyleOf<FlashStyle> {};
class UITransformStyle : public UIStyleOf<TransformStyle> {};

}  // namespace ZelkUiFramework
