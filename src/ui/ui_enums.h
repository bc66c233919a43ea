// The identities of the screens and windows of every scene. The numeric order of the screens is the
// back-navigation order of the main menu.
#pragma once

#include <string_view>

enum class UIScreens : int {
  SplashScreen = 0,
  LoginScreen = 1,
  MainMenuScreen = 2,
  SettingsScreen = 3,
  PauseScreen = 4,
  GameplayScreen = 5,
  GameOverScreen = 6,
  GameOverScreenIOS = 7,
  MainMenuScreenIOS = 8,
};

enum class UIWindows : int {
  GuestLoginWindow = 0,
  // 1 is reserved.
  ProfileWindow = 2,
  AchievementsWindow = 3,
  LeaderboardWindow = 4,
  UpdateProfileWindow = 5,
  InviteFacebookFriendsWindow = 6,
  FriendsWindow = 7,
  HowToPlayWindow = 8,
  DailyRewardWindow = 9,
  GameRulesWindow = 10,
  ChatWindow = 11,
  TitleNewsWindow = 12,
  PeboAdsWindow = 13,
  FeebackWindow = 14,
  DailyRewardsWindow = 15,
  BetSelectionWindow = 16,
  PvtRoomTypeWindow = 17,
  PvtRoomJoinWindow = 18,
  ChatWindowPWF = 19,
  BetSelectionWindowIOS = 20,
  PvtRoomTypeWindowIOS = 21,
  PvtRoomJoinWindowIOS = 22,
  AddFriendWindow = 23,  // our own: a friend request by player ID
};

std::string_view EnumName(UIScreens screen);
std::string_view EnumName(UIWindows window);
