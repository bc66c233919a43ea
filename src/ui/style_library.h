// The style assets of the build, read from assets/skins/styles.json: named styles per kind, each with
// entries keyed by skin index ("0", "2", "10"). Indices the file leaves out between 0 and the highest
// one get a copy of entry 0, so a skin without its own look shows the default one; indices above the
// highest are left out, so those skins keep what the scene set.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_style.h"

namespace ZelkUiFramework {

class StyleLibrary {
 public:
  static StyleLibrary& Current();

  // Replaces the library with the file's styles. Problems (unreadable file, bad JSON, bad fields) are
  // appended; what could be read is kept.
  bool Load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);
  bool LoadFromText(const std::string& json, std::vector<std::string>* problems = nullptr);

  std::shared_ptr<UIButtonStyle> Button(const std::string& name) const;
  std::shared_ptr<UITextStyle> Text(const std::string& name) const;
  std::shared_ptr<UIImageStyle> Image(const std::string& name) const;
  std::shared_ptr<UIColorStyle> ColorOf(const std::string& name) const;
  std::shared_ptr<UITextDataStyle> TextData(const std::string& name) const;
  std::shared_ptr<UITransformStyle> Transform(const std::string& name) const;

  void Add(const std::string& name, std::shared_ptr<UIButtonStyle> s) { buttons_[name] = std::move(s); }
  void Add(const std::string& name, std::shared_ptr<UITextStyle> s) { texts_[name] = std::move(s); }
  void Add(const std::string& name, std::shared_ptr<UIImageStyle> s) { images_[name] = std::move(s); }

 private:
  std::map<std::string, std::shared_ptr<UIButtonStyle>> buttons_;
  std::map<std::string, std::shared_ptr<UITextStyle>> texts_;
  std::map<std::string, std::shared_ptr<UIImageStyle>> images_;
  std::map<std::string, std::shared_ptr<UIColorStyle>> colors_;
  std::map<std::string, std::shared_ptr<UITextDataStyle>> textData_;
  std::map<std::string, std::shared_ptr<UITransformStyle>> transforms_;
};

}  // namespace ZelkUiFramework
