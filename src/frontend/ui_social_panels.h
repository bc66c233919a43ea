// The leaderboard and friends windows of the main menu and the two request panels (friend requests,
// table invitations). Both lists are RecyclingLists over the rows' data; each row loads its player's
// picture through the backend manager. The invitation and request messages are the room manager's.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/recycling_list.h"
#include "platform/canvas/image.h"
#include "platform/canvas/input_field.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "platform/engine/random.h"
#include "platform/engine/tween.h"
#include "ui/ui_button.h"
#include "ui/ui_style.h"

namespace ruvo {

class IntroScreenUIController;

struct LeaderboardItem {
  std::string name, backendID, pictureURL, facebookID;
  std::optional<std::string> profileSprite;  // the picture once loaded
  int position = 0;                          // 1 = first
  int score = 0;
};

struct FriendItem {
  std::string name, backendID, pictureURL;
  bool selected = false;
  bool isOnline = false;
  bool invited = false;  // kept with the data, so a refilled row keeps its sent state
  std::optional<std::string> profileSprite;
  void SetName(std::string n) { name = std::move(n); }
  void ToggleSelected(bool on) { selected = on; }
};

// The parts of one row view, shared by both lists.
class UISocialRow : public engine::Component {
 public:
  engine::Handle<engine::GameObject> loader;  // shown while the picture loads
  engine::Handle<canvas::Text> nameLabel, standingLabel, scoreLabel;
  engine::Handle<engine::GameObject> underline;  // under the own row's name
  engine::Handle<canvas::Image> profilePic, onlineStatusIcon;
  engine::Handle<ZelkUiFramework::UIButton> challengeButton;
  engine::Handle<canvas::Text> challengeButtonText;
  int row = -1;
  // Shows a picture (a sprite of the library) or, with none, the spinner.
  void ShowPicture(const std::optional<std::string>& sprite);
};

// A row's picture: an absolute address through the backend manager's download (kept for the run), an
// avatar index through its profile image, and an empty or unreadable text a random avatar (never the
// last). Answers at once or later with the sprite name, or not at all when a download fails.
void LoadRowPicture(const std::string& backendID, const std::string& pictureURL, engine::Random& random,
                    std::function<void(const std::optional<std::string>& sprite)> done);
// "Player_" and a random number from 100 to 998, for a row without a name.
std::string RandomPlayerName(engine::Random& random);

class UILeaderboardPanel : public engine::Component {
 public:
  static constexpr int kRows = 100;
  engine::Handle<RecyclingList> globalLeaderboardScrollView, weeklyLeaderboardScrollView;
  std::optional<std::vector<LeaderboardItem>> weeklyLeaderboard, globalLeaderboard;
  std::shared_ptr<ZelkUiFramework::UIButtonStyle> _selectedStyle, _normalStyle;
  engine::Handle<ZelkUiFramework::UIButton> _weeklyLeaderboardButton, _globalLeaderboardButton;
  engine::Handle<IntroScreenUIController> controller;
  int requests = 0;  // backend requests made (tests: the cache saves them)

  void ShowGlobalLeaderboard() { ShowLeaderboard(false); }
  void ShowWeeklyLeaderboard() { ShowLeaderboard(true); }
  void ShowErrorWindow(ZelkUiFramework::LKeys header, ZelkUiFramework::LKeys key,
                       std::function<void()> callback);
  // Fills a row view with row `index` of a list.
  void UpdateContent(engine::GameObject& view, int index, bool weekly);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowLeaderboard(bool weekly);
  void ShowList(bool weekly);
  void CloseWindow();
  unsigned serial_ = 0;  // answers of a closed window are dropped
};

class UIFriendsPanel : public engine::Component {
 public:
  engine::Handle<RecyclingList> friendsPanelScrollView;
  std::vector<FriendItem> friends;
  engine::Handle<IntroScreenUIController> controller;

  void ResetFriends();
  void LoadFriends();
  void ProcessFriends(const std::vector<FriendItem>& rows);
  void ShowErrorWindow(ZelkUiFramework::LKeys message);
  void UpdateContent(engine::GameObject& view, int index);
  // The invite button of row `index`: once per row.
  void ChallengeFriend(int index);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void CloseWindow();
  unsigned serial_ = 0;
};

// The add-friend window: the own player ID to pass on, and a field for a friend's.
class UIAddFriendPanel : public engine::Component {
 public:
  engine::Handle<canvas::InputField> playerIdField;
  engine::Handle<canvas::Text> ownIdLabel;
  // Sends a friend request to the ID typed in the field: not to oneself or a friend, and only to a
  // player the backend knows; every refusal is a dialog.
  void SendFriendRequest();
  void OnEnable() override;
};

// One of the two panels that slide in for a request: friend requests (`invitations` false) or table
// invitations. Requests are shown one after another; the next comes 1 s after one was answered.
class UIRequestNotification : public engine::Component {
 public:
  bool invitations = false;
  engine::Handle<engine::GameObject> panel;
  engine::Handle<canvas::Text> statusText;
  float hiddenY = 400, shownY = -20;
  // Joins the invited table (the menu sets it).
  std::function<void(const std::string& roomName)> joinTable;

  void OnRequest(const std::string& record);
  void Accept() { Answer(true); }
  void Reject() { Answer(false); }
  bool showing() const { return showing_; }
  size_t queued() const { return queue_.size(); }

  // Listens from the start of the scene on (its fields are set by then).
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowNext();
  void Answer(bool accept);
  void Slide(float to, std::function<void()> then);
  std::deque<std::string> queue_;
  bool showing_ = false, answered_ = false;
  std::string sender_, roomName_;
  engine::Subscription subscription_;
  engine::TweenHandle tween_;
};

// Builds the windows and panels into the menu scene (intro_social_build.cpp).
namespace intro_build {
void BuildSocialWindows(engine::GameObject& safeArea, IntroScreenUIController& c,
                        engine::GameObject& mainMenu);
}

}  // namespace ruvo
