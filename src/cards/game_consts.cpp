/*
 * Fixed tables for colours and computer seats, with the draws that hand out a name and an avatar.
 * A draw erases its entry from the list passed in, so callers work on mutable copies of the
 * constants here and keep using the same copies for all seats of a table. Avatar numbers are then
 * matched by text against the sprite names of the current skin.
 */
#include "cards/game_consts.h"

#include "platform/engine/random.h"

namespace ruvo {

// Only the four playable colours have a letter; a lookup for a wild card's code finds no entry.
// Like the lists below, this is built during static initialisation, so initialisers in other
// source files must not read it.
const std::map<std::string, CardColor> GameConsts::COLOR_STRING_MAP = {
    {"r", CardColor::Red}, {"g", CardColor::Green}, {"b", CardColor::Blue}, {"y", CardColor::Yellow}};

const std::vector<std::string> GameConsts::maleNames = {"Jacob",   "Ethan",  "Harper", "Liam",  "Henry",
                                                        "Samuel",  "Carter", "Luke",   "Levi",  "Ezra",
                                                        "Brayden", "Jose",   "Parker", "Gavin", "Bentley"};
const std::vector<std::string> GameConsts::femaleNames = {"Ava",   "Sophia",  "Evelyn", "Aria", "Chloe",
                                                          "Riley", "Nora",    "Lily",   "Luna", "Stella",
                                                          "Lucy",  "Aaliyah", "Maya",   "Cora", "Ruby"};
const std::vector<std::string> GameConsts::maleOnlineNames = {
    "Liam",   "Benjamin", "Michael", "James", "William", "Robert", "David",    "Franco", "Alfred", "Alfred",
    "Samuel", "Walter",   "Amos",    "Oscar", "Wilfred", "Percy",  "Max",      "Jack",   "George", "Isaac",
    "Toby",   "Albert",   "Tommy",   "Adam",  "Lewis",   "Louis",  "Fredrick", "Ryan",   "Bobby",  "Jackson"};
const std::vector<std::string> GameConsts::femaleOnlineNames = {
    "Susan", "Dorothy",  "Jessica", "Jennifer", "Mary",     "Barbara",  "Elisa",     "Helen",
    "Betty", "Margaret", "Doris",   "Evelyn",   "Shirley",  "Florence", "Virginia",  "Rose",
    "Emily", "Amelia",   "Daisy",   "Alice",    "Isabelle", "Ella",     "Charlotte", "Maisie",
    "Eliza", "Millie",   "Amber",   "Darcie",   "Orla",     "Nancy"};
const std::vector<int> GameConsts::maleIcons = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> GameConsts::femaleIcons = {11, 12, 13, 14, 15, 16, 17, 18, 19};

std::string GameConsts::getGuestName(int guestType, std::vector<std::string>& mNames,
                                     std::vector<std::string>& fNames, engine::Random& random) {
  auto& list = guestType != 0 ? fNames : mNames;
  // An empty list must return before the draw, since Range(0, 0) has no index to give.
  if (list.empty()) return {};
  const int i = random.Range(0, static_cast<int>(list.size()));
  std::string name = list[i];
  list.erase(list.begin() + i);
  return name;
}

// The result is a position in the skin's sprite list, not the avatar number. With sprites "11",
// "12", a drawn 12 returns 1. A result of -1 means either that the list was used up or that the
// skin has no such sprite.
int GameConsts::getGuestIcon(int guestType, std::vector<int>& mIcons, std::vector<int>& fIcons,
                             const std::vector<std::string>& skinAvatarSprites, engine::Random& random) {
  auto& list = guestType != 0 ? fIcons : mIcons;
  if (list.empty()) return -1;
  const int i = random.Range(0, static_cast<int>(list.size()));
  const std::string wanted = std::to_string(list[i]);
  // The number is spent even when no sprite matches below, so a repeated call tries another one.
  list.erase(list.begin() + i);
  for (size_t k = 0; k < skinAvatarSprites.size(); ++k)
    if (skinAvatarSprites[k] == wanted) return static_cast<int>(k);
  return -1;
}

const std::vector<std::string>& GameConsts::defaultGuestAvatarSprites() {
  // Built on the first call and kept, so the returned reference stays valid. Here position and
  // number agree: "12" is at index 12.
  static const std::vector<std::string> sprites = [] {
    std::vector<std::string> s;
    for (int i = 0; i < 20; ++i)
      s.push_back(std::to_string(i));
    return s;
  }();
  return sprites;
}

const char* colorName(CardColor c) {
  switch (c) {
    case CardColor::Red:
      return "Red";
    case CardColor::Green:
      return "Green";
    case CardColor::Blue:
      return "Blue";
    case CardColor::Yellow:
      return "Yellow";
    case CardColor::Black:
      return "Black";
    case CardColor::None:
      return "None";
  }
  // Reached only by a value outside the enumeration, such as an integer cast to CardColor.
  return "None";
}

}  // namespace ruvo
