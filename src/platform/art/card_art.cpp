/*
 * Lists the card codes and builds sprite names from a card code or an avatar number; input outside
 * the known forms gives an empty string instead of an error.
 */
#include "platform/art/card_art.h"

namespace ruvo::art {

const std::array<std::string, 54>& AllCardCodes() {
  // Built once, on the first call. Four colours times 13 values make 52, and the two wild codes
  // fill the array exactly, so a new value needs a larger size.
  static const std::array<std::string, 54> codes = [] {
    std::array<std::string, 54> out;
    size_t i = 0;
    for (char colour : {'r', 'g', 'b', 'y'}) {
      for (char value : std::string_view("0123456789-@+"))
        out[i++] = std::string{colour, value};
    }
    out[i++] = "##";
    out[i++] = "**";
    return out;
  }();
  return codes;
}

std::string CardSpriteName(std::string_view code) {
  if (code == "##") return "card_wild";
  if (code == "**") return "card_wild4";
  if (code.size() != 2 || std::string_view("rgby").find(code[0]) == std::string_view::npos) return {};
  const char value = code[1];
  std::string name = "card_";
  name += code[0];
  if (value >= '0' && value <= '9') return name + value;
  if (value == '-') return name + "skip";
  if (value == '@') return name + "reverse";
  if (value == '+') return name + "plus2";
  return {};
}

std::string AvatarSpriteName(int number) {
  if (number < 0 || number >= kGuestAvatarCount) return {};
  return "avatar_" + std::to_string(number);
}

}  // namespace ruvo::art
