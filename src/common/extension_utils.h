// Small operations shared by every subsystem: delayed calls bound to a component, text truncation,
// address checks, the clipboard, image transparency, enumeration names and decimal truncation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace ruvo {

class ExtensionUtils {
 public:
  // Calls `callback` after `delay` seconds on a routine of `instance`, if the component is still there
  // then; nothing when `instance` is missing. The wait stops with the component (and when its object
  // becomes inactive).
  static void InvokeDelayed(engine::Component* instance, std::function<void()> callback, double delay);

  // `value` when it is at most maxLength characters (code points) long, else its first maxLength
  // characters, without an ellipsis.
  static std::string Truncate(std::string_view value, int maxLength);

  // False for an empty text; otherwise whether `url` is a well-formed absolute address (a scheme, and
  // for the hierarchical schemes a host; no spaces or control characters).
  static bool IsValidURL(std::string_view url);

  // IsValidURL, and the scheme is http or https: the only addresses taken from remote configuration and
  // handed to the system's browser (a "file:" or custom scheme could start something else).
  static bool IsWebURL(std::string_view url);

  // Every byte outside ASCII letters, digits and "-._~" as %XX (upper-case hex), so the text can be
  // one query value or path segment and add no others.
  static std::string PercentEncode(std::string_view text);

  static void CopyStringToClipboard(const std::string& str);

  // Keeps the image's colour and sets its alpha; nothing when the image is missing. Any image type
  // with GetColor / SetColor serves.
  template <class Image>
  static void SetTransparency(Image* image, float transparency) {
    if (!image) return;
    auto color = image->GetColor();
    color.a = transparency;
    image->SetColor(color);
  }

  // The name of the enumeration member; the enumeration's own EnumName (found by argument-dependent
  // lookup) gives it.
  template <class E>
  static std::string convertToString(E value) {
    return std::string(EnumName(value));
  }

  // `value` with its decimals beyond `places` cut off toward zero.
  static double TruncateDecimal(double value, int places);
};

}  // namespace ruvo
