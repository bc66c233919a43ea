// Which sprite shows which card. Card codes are two characters: a colour letter (r, g, b, y) and a
// value ("0".."9", "-" Skip, "@" Reverse, "+" Plus2), or "##" Wild and "**" WildPlus4. Sprite names
// avoid the punctuation so they work as file names: "card_r7", "card_gskip", "card_breverse",
// "card_yplus2", "card_wild", "card_wild4"; the back is "card_back".
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ruvo::art {

inline constexpr std::string_view kCardBackSprite = "card_back";

// The 54 distinct card codes: for each colour r, g, b, y the values 0-9, Skip, Reverse, Plus2; then
// Wild and WildPlus4.
const std::array<std::string, 54>& AllCardCodes();

// The sprite of a card code; empty for a text that is not a card code.
std::string CardSpriteName(std::string_view code);

// Guest avatars are numbered 0..kGuestAvatarCount-1; their sprites are "avatar_<n>".
inline constexpr int kGuestAvatarCount = 20;
std::string AvatarSpriteName(int number);

}  // namespace ruvo::art
