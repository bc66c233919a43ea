// The enumerations of the card model and the table, the table-wide settings of the next or current game,
// and the guest names and avatar numbers given to computer seats. Enumeration values travel as integers.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ruvo::engine {
class Random;
}

namespace ruvo {

enum class CardType { Normal = 0, Skip = 1, Plus2 = 2, Reverse = 3, Wild = 4, WildPlus4 = 5, Ruvo = 6 };
enum class CardColor { Red = 0, Green = 1, Blue = 2, Yellow = 3, Black = 4, None = 5 };
enum class CardSource { Deck = 0, CenterPile = 1, DiscardPile = 2, Player = 3, Oppnt = 4, None = 5 };

struct GameConsts {
  enum class PlaySteps {
    MakeMatch = 0,
    DealPenaltyCards = 1,
    TakeCardFromDeck = 2,
    DiscardToCenterPile = 3,
    EndTurn = 4,
    Reset = 5,
    RecvDeck = 6,
    DeckTap = 7,
    TurnOver = 8,
    Timeout = 9,
    Disconnected = 10,
  };
  enum class CallbackType {
    MakeMatch = 0,
    AddToCenterPile = 1,
    AddToDiscardPile = 2,
    EndTurn = 3,
    RefillCenterPile = 4,
    None = 5
  };
  enum class GameDirection { Clockwise = 0, AntiClockwise = 1 };
  enum class PvtTableMode { Create = 0, Join = 1, None = 2 };

  static const std::map<std::string, CardColor> COLOR_STRING_MAP;

  // Settings of the next or current table; process-wide, not persisted.
  static inline int NUM_OF_PLAYERS = 2;
  static inline int PLAYER_BET_AMOUNT = 100;
  static inline PvtTableMode PVT_TABLE_MODE = PvtTableMode::None;
  static inline std::string PVT_ROOM_CODE;

  static const std::vector<std::string> maleNames, femaleNames;
  static const std::vector<std::string> maleOnlineNames, femaleOnlineNames;
  static const std::vector<int> maleIcons, femaleIcons;

  // A uniformly random entry of fNames (guestType non-zero) or mNames, removed from that list so that no
  // name repeats at one table. Empty when the list is empty.
  static std::string getGuestName(int guestType, std::vector<std::string>& mNames,
                                  std::vector<std::string>& fNames, engine::Random& random);
  // A uniformly random number of fIcons or mIcons, removed from that list; returns the position in
  // `skinAvatarSprites` of the first sprite named after the number in decimal, or -1.
  static int getGuestIcon(int guestType, std::vector<int>& mIcons, std::vector<int>& fIcons,
                          const std::vector<std::string>& skinAvatarSprites, engine::Random& random);
  // The sprite names of a skin whose guest avatars are named 0 … 19 (the product skins).
  static const std::vector<std::string>& defaultGuestAvatarSprites();
};

constexpr int toInt(CardColor c) {
  return static_cast<int>(c);
}
constexpr int toInt(CardType t) {
  return static_cast<int>(t);
}
const char* colorName(CardColor c);

}  // namespace ruvo
