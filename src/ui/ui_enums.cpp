/*
 * Turns a screen or window identity into its printable name by using the enum's number as an index
 * into a constant table. Both overloads rely on the tables standing in the numeric order of the
 * enums, so a value added or moved there needs the same change here. The returned views point at
 * string literals and stay valid for the whole run.
 */
#include "ui/ui_enums.h"

#include <array>

std::string_view EnumName(UIScreens screen) {
  // The size is fixed at 9: one name too many fails to compile, but one too few silently leaves an
  // empty view at the end.
  static constexpr std::array<std::string_view, 9> names = {
      "SplashScreen",   "LoginScreen",    "MainMenuScreen",    "SettingsScreen",   "PauseScreen",
      "GameplayScreen", "GameOverScreen", "GameOverScreenIOS", "MainMenuScreenIOS"};
  const int i = static_cast<int>(screen);
  // A number cast from outside the enum, such as -1 or 9, gives an empty view instead of a read
  // past the table; 8 gives MainMenuScreenIOS.
  return i >= 0 && i < int(names.size()) ? names[size_t(i)] : std::string_view{};
}

std::string_view EnumName(UIWindows window) {
  // The empty name fills reserved slot 1 and keeps ProfileWindow at index 2; without it the later
  // names would shift by one.
  static constexpr std::array<std::string_view, 24> names = {"GuestLoginWindow",
                                                             "",
                                                             "ProfileWindow",
                                                             "AchievementsWindow",
                                                             "LeaderboardWindow",
                                                             "UpdateProfileWindow",
                                                             "InviteFacebookFriendsWindow",
                                                             "FriendsWindow",
                                                             "HowToPlayWindow",
                                                             "DailyRewardWindow",
                                                             "GameRulesWindow",
                                                             "ChatWindow",
                                                             "TitleNewsWindow",
                                                             "PeboAdsWindow",
                                                             "FeebackWindow",
                                                             "DailyRewardsWindow",
                                                             "BetSelectionWindow",
                                                             "PvtRoomTypeWindow",
                                                             "PvtRoomJoinWindow",
                                                             "ChatWindowPWF",
                                                             "BetSelectionWindowIOS",
                                                             "PvtRoomTypeWindowIOS",
                                                             "PvtRoomJoinWindowIOS",
                                                             "AddFriendWindow"};
  const int i = static_cast<int>(window);
  return i >= 0 && i < int(names.size()) ? names[size_t(i)] : std::string_view{};
}
