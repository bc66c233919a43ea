// The social windows of the main menu: the leaderboard (global and weekly tabs), the friends window (own
// player ID, add a friend by ID, the friends with their online state and the challenge button), the two
// request panels, and the menu's buttons for them. The menu also starts the chat service here once the
// backend's setup is complete, and shows the presence layer's notices as toasts.
#include "backend/backend_manager.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "frontend/intro_build.h"
#include "frontend/mac_title_build.h"
#include "frontend/ui_social_panels.h"
#include "net/room_network_manager.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "ui/dialog_box.h"
#include "ui/style_library.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"

namespace ruvo {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::LKeys;

namespace {

// Starts the chat service once the backend's setup is complete (or at once when the run is logged in
// already, coming back from a table), joins the friends channel, and shows presence notices as toasts.
class MenuPresence : public engine::Component {
 public:
  // Covers both orders of events: a session that is logged in already starts the chat at once, and
  // the subscription handles a setup that completes later. A setup that reports failure starts
  // nothing.
  void Start() override {
    if (auto* backend = BackendManager::instance(); backend && backend->loggedInToCurrentSession) StartChat();
    setup_ = BackendManager::onBackendSetupCompleteEvent.Subscribe([this](bool ok) {
      if (ok) StartChat();
    });
    notices_ = Game::onGameNotificationEvent.Subscribe(
        [](const std::string& text) { DialogBox::ShowToastMessage(text, 2); });
  }
  // Both subscriptions are to static events, which outlive this component, so they are dropped
  // here to keep the handlers from running after it is destroyed.
  void OnDestroy() override {
    setup_.Reset();
    notices_.Reset();
  }

 private:
  // May run more than once in the life of a menu, from Start and again on each successful setup
  // event, so whatever is added here must bear repeating. Without a room manager or its services
  // it does nothing, and a later event can try again.
  static void StartChat() {
    auto* rooms = RoomNetworkManager::instance();
    if (!rooms || !RoomNetworkManager::services) return;
    // The flag is cleared before InitChat, so the chat does not start with a quit still recorded
    // from earlier.
    rooms->didQuitApplication = false;
    rooms->InitChat();
    // Connected already (back from a table): the friends channel and the list now.
    if (rooms->chatClient() && rooms->chatClient()->Connected()) {
      rooms->SubscribeToFriendsChannel();
      rooms->UpdateBackendFriends();
    }
  }
  engine::Subscription setup_, notices_;
};

// Adds an empty one-line label and returns its text component, so that the caller can keep a
// handle to it and the text can be filled in later.
canvas::Text* RowText(GameObject& row, const std::string& name, const std::string& style, Vec2 anchor,
                      Vec2 position, Vec2 size, canvas::HAlign align) {
  auto* o = AddRect(row, name, anchor, position, size);
  auto* label = ZelkUiFramework::AddLabel(*o, style, "")->label.Get();
  label->align = align;
  label->wrap = false;
  label->autoSize = true;
  return label;
}

// The picture of a row with its spinner.
void RowPicture(GameObject& row, UISocialRow& ui, float x) {
  auto* frame = AddRect(row, "Picture", {0, 0.5f}, {x, 0}, {86, 86});
  auto* pic = AddImage(*frame, {0.3f, 0.34f, 0.4f, 1}, 43);
  pic->preserveAspect = true;
  pic->raycastTarget = false;
  ui.profilePic = pic->HandleAs<canvas::Image>();
  ui.loader = intro_build::Picture(*frame, "Loader", "spinner", {0.5f, 0.5f}, {0, 0}, {56, 56})->GetHandle();
}

// Shared base of the leaderboard and friend rows. The background is not a raycast target, so it
// does not take pointer input from what lies around it.
GameObject* RowBase(GameObject& content, const std::string& name) {
  auto* row = AddRect(content, name, {0.5f, 1}, {0, 0}, {0, 100});
  auto* bg = AddStretched(*row, "Background", 5);
  AddImage(*bg, {0.1f, 0.13f, 0.18f, 0.85f}, 16)->raycastTarget = false;
  return row;
}

// Builds one window with two tabs and a list for each. The panel component holds the handles, and
// the button and list callbacks go through a handle to the panel, which they test before use
// because they outlive this function.
void BuildLeaderboardWindow(GameObject& safe, IntroScreenUIController& c) {
  auto self = c.HandleAs<IntroScreenUIController>();
  auto* window = intro_build::Window(safe, "LeaderboardWindow", UIWindows::LeaderboardWindow, {1000, 760},
                                     LKeys::LEADERBOARD, c, [self] {
                                       if (self) self->HideWindow(UIWindows::LeaderboardWindow);
                                     });
  auto* panel = window->AddComponent<UILeaderboardPanel>();
  auto ref = panel->HandleAs<UILeaderboardPanel>();
  panel->controller = self;
  // The two styles match those the tabs are built with below: the global tab starts as "Primary",
  // the selected look, and the weekly tab as "Secondary". Change them together, or the tabs will
  // look different before and after the first switch.
  panel->_selectedStyle = ZelkUiFramework::StyleLibrary::Current().Button("Primary");
  panel->_normalStyle = ZelkUiFramework::StyleLibrary::Current().Button("Secondary");
  // The tabs are placed by their centres: at -170 and 170 with a width of 320, they span -330 to
  // -10 and 10 to 330, which leaves a gap of 20.
  panel->_globalLeaderboardButton =
      intro_build::Button(*window, "GlobalTab", LKeys::GLOBAL, "Primary", {0.5f, 1}, {-170, -160}, {320, 84},
                          [ref] {
                            if (ref) ref->ShowGlobalLeaderboard();
                          })
          ->HandleAs<ZelkUiFramework::UIButton>();
  panel->_weeklyLeaderboardButton =
      intro_build::Button(*window, "WeeklyTab", LKeys::WEEKLY, "Secondary", {0.5f, 1}, {170, -160}, {320, 84},
                          [ref] {
                            if (ref) ref->ShowWeeklyLeaderboard();
                          })
          ->HandleAs<ZelkUiFramework::UIButton>();
  // One pass for each list. The value of weekly is copied into fillRow, so each list keeps asking
  // the panel for its own kind of entry after the loop has ended.
  for (bool weekly : {false, true}) {
    auto* list = intro_build::List(*window, weekly ? "WeeklyList" : "GlobalList", 230, 36, 104);
    // Builds an empty row and captures nothing; the entry's data arrives through fillRow. The
    // offsets run from left to right: the standing takes 90 from 16, the picture 86 from 116, and
    // the name starts at 222, past the picture's end at 202.
    list->makeRow = [](GameObject& content, int i) {
      auto* row = RowBase(content, "Row" + std::to_string(i));
      auto* ui = row->AddComponent<UISocialRow>();
      ui->standingLabel =
          RowText(*row, "Standing", "DialogTitle", {0, 0.5f}, {16, 0}, {90, 70}, canvas::HAlign::Center)
              ->HandleAs<canvas::Text>();
      RowPicture(*row, *ui, 116);
      auto* name = RowText(*row, "Name", "Body", {0, 0.5f}, {222, 0}, {420, 70}, canvas::HAlign::Left);
      ui->nameLabel = name->HandleAs<canvas::Text>();
      auto* underline = AddRect(*row, "Underline", {0, 0.5f}, {222, -30}, {110, 4});
      AddImage(*underline, {1, 1, 1, 0.9f})->raycastTarget = false;
      // Hidden by default, with a handle kept on the row so that it can be switched on for single
      // entries. It shares the name's x of 222.
      underline->SetActive(false);
      ui->underline = underline->GetHandle();
      ui->scoreLabel =
          RowText(*row, "Score", "DialogTitle", {1, 0.5f}, {-24, 0}, {200, 70}, canvas::HAlign::Right)
              ->HandleAs<canvas::Text>();
      return row;
    };
    list->fillRow = [ref, weekly](GameObject& view, int index) {
      if (ref) ref->UpdateContent(view, index, weekly);
    };
    (weekly ? panel->weeklyLeaderboardScrollView : panel->globalLeaderboardScrollView) =
        list->HandleAs<RecyclingList>();
    // Both lists are left inactive, so neither shows until it is activated.
    list->GetGameObject().SetActive(false);
  }
}

// Rows are made once by makeRow and then tied to an entry by fillRow, which passes the view and
// its index to the panel. Anything that depends on the friend shown therefore belongs in the
// panel's UpdateContent, not in makeRow.
void BuildFriendsWindow(GameObject& safe, IntroScreenUIController& c) {
  auto self = c.HandleAs<IntroScreenUIController>();
  auto* window = intro_build::Window(safe, "FriendsWindow", UIWindows::FriendsWindow, {1000, 760},
                                     LKeys::FRIENDS, c, [self] {
                                       if (self) self->HideWindow(UIWindows::FriendsWindow);
                                     });
  auto* panel = window->AddComponent<UIFriendsPanel>();
  auto ref = panel->HandleAs<UIFriendsPanel>();
  panel->controller = self;
  intro_build::Button(*window, "AddFriendButton", LKeys::ADDFRIEND, "Primary", {0.5f, 1}, {0, -160},
                      {360, 84}, [self] {
                        if (self) self->ShowWindow(UIWindows::AddFriendWindow);
                      });
  auto* list = intro_build::List(*window, "FriendsList", 230, 36, 104);
  list->makeRow = [ref](GameObject& content, int i) {
    auto* row = RowBase(content, "Row" + std::to_string(i));
    auto* ui = row->AddComponent<UISocialRow>();
    RowPicture(*row, *ui, 20);
    auto* dot = AddRect(*row, "OnlineStatus", {0, 0.5f}, {118, 0}, {26, 26});
    // The dot starts grey, and the handle goes to the image itself, so its colour can be changed
    // later.
    auto* dotImage = AddImage(*dot, {0.55f, 0.58f, 0.62f, 1}, 13);
    dotImage->raycastTarget = false;
    ui->onlineStatusIcon = dotImage->HandleAs<canvas::Image>();
    ui->nameLabel = RowText(*row, "Name", "Body", {0, 0.5f}, {160, 0}, {440, 70}, canvas::HAlign::Left)
                        ->HandleAs<canvas::Text>();
    auto uiRef = ui->HandleAs<UISocialRow>();
    // The click reads the row number from the row component at that moment. The i given to makeRow
    // would not do, since fillRow can give the same view another index.
    auto* button = intro_build::Button(*row, "ChallengeButton", LKeys::INVITE, "Secondary", {1, 0.5f},
                                       {-145, 0}, {250, 76}, [ref, uiRef] {
                                         if (ref && uiRef) ref->ChallengeFriend(uiRef->row);
                                       });
    ui->challengeButton = button->HandleAs<ZelkUiFramework::UIButton>();
    // The caption is looked up among the button's children; if there is none, challengeButtonText
    // stays unset.
    if (auto* label = button->GetGameObject().GetComponentInChildren<canvas::Text>())
      ui->challengeButtonText = label->HandleAs<canvas::Text>();
    return row;
  };
  list->fillRow = [ref](GameObject& view, int index) {
    if (ref) ref->UpdateContent(view, index);
  };
  panel->friendsPanelScrollView = list->HandleAs<RecyclingList>();
}

// The panel keeps handles to the ID label, which starts empty, and to the input field. The send
// button passes no text: SendFriendRequest is called without arguments, so the typed ID has to be
// read from playerIdField.
void BuildAddFriendWindow(GameObject& safe, IntroScreenUIController& c) {
  auto self = c.HandleAs<IntroScreenUIController>();
  auto* window = intro_build::Window(safe, "AddFriendWindow", UIWindows::AddFriendWindow, {1000, 560},
                                     LKeys::ADDFRIEND, c, [self] {
                                       if (self) self->HideWindow(UIWindows::AddFriendWindow);
                                     });
  auto* panel = window->AddComponent<UIAddFriendPanel>();
  auto ref = panel->HandleAs<UIAddFriendPanel>();
  auto* own = AddRect(*window, "OwnId", {0.5f, 1}, {0, -120}, {900, 56});
  auto* ownLabel = ZelkUiFramework::AddLabel(*own, "Body", "")->label.Get();
  ownLabel->autoSize = true;
  panel->ownIdLabel = ownLabel->HandleAs<canvas::Text>();
  intro_build::KeyLabel(*window, "Tip", "Caption", LKeys::ENTERPLAYERID, {0.5f, 1}, {0, -190}, {900, 56});
  panel->playerIdField =
      intro_build::TextField(*window, "PlayerIdField", LKeys::PLAYERID, {0.5f, 1}, {0, -260}, {700, 92}, 40)
          ->HandleAs<canvas::InputField>();
  intro_build::Button(*window, "SendButton", LKeys::ADDFRIEND, "Primary", {0.5f, 0}, {0, 50}, {420, 96},
                      [ref] {
                        if (ref) ref->SendFriendRequest();
                      });
}

// Builds either the friend request panel or the table invitation panel; invitations picks the
// object name, the accept caption and whether joinTable is set. The component sits on the outer
// holder and has a handle to the inner panel, so the panel can be moved or hidden without touching
// the object that runs the component.
void BuildRequestPanel(GameObject& safe, IntroScreenUIController& c, bool invitations) {
  auto* holder = AddRect(safe, invitations ? "GameRequestNotification" : "FriendRequestNotification",
                         {0.5f, 1}, {0, 0}, {940, 230});
  auto* panel = AddRect(*holder, "Panel", {0.5f, 1}, {0, 0}, {940, 230});
  title_build::PanelBackground(*panel);
  auto* status = AddRect(*panel, "Status", {0.5f, 1}, {0, -20}, {880, 80});
  auto* statusLabel = ZelkUiFramework::AddLabel(*status, "Body", "")->label.Get();
  statusLabel->autoSize = true;
  auto* ui = holder->AddComponent<UIRequestNotification>();
  ui->invitations = invitations;
  ui->panel = panel->GetHandle();
  ui->statusText = statusLabel->HandleAs<canvas::Text>();
  // Offsets from the top edge, where negative values lie lower. At 280 the panel, 230 high, is
  // clear of the edge by 50; at -20 it hangs 20 below it.
  ui->hiddenY = 280;
  ui->shownY = -20;
  auto ref = ui->HandleAs<UIRequestNotification>();
  intro_build::Button(*panel, "AcceptButton", invitations ? LKeys::JOIN : LKeys::ACCEPT, "Primary", {0.5f, 0},
                      {-200, 70}, {340, 84}, [ref] {
                        if (ref) ref->Accept();
                      });
  intro_build::Button(*panel, "RejectButton", LKeys::REJECT, "Danger", {0.5f, 0}, {200, 70}, {340, 84},
                      [ref] {
                        if (ref) ref->Reject();
                      });
  // Only invitations lead to a table, so joinTable is left unset on the friend request panel.
  if (invitations) {
    auto self = c.HandleAs<IntroScreenUIController>();
    ui->joinTable = [self](const std::string& roomName) {
      if (!self) return;
      // The scene loader takes no arguments, so the join mode, the room code and the play mode
      // travel through these globals. They must be set before onLoadGameScene is called.
      GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Join;
      GameConsts::PVT_ROOM_CODE = roomName;
      Game::SetGameMode(Game::PlayModes::OnlinePrivate);
      self->HideAllWindows(false);
      self->onLoadGameScene();
    };
  }
}

}  // namespace

namespace intro_build {

// Creates the windows and both request panels under safe, puts MenuPresence on the controller's
// own object, and adds the menu buttons last. The windows open through the controller by their
// UIWindows id, so the buttons need no pointer to them.
void BuildSocialWindows(GameObject& safe, IntroScreenUIController& c, GameObject& mainMenu) {
  BuildLeaderboardWindow(safe, c);
  BuildFriendsWindow(safe, c);
  BuildAddFriendWindow(safe, c);
  BuildRequestPanel(safe, c, false);
  BuildRequestPanel(safe, c, true);
  c.GetGameObject().AddComponent<MenuPresence>();
  // The menu's buttons for the two windows, at the bottom left; they need the backend.
  auto self = c.HandleAs<IntroScreenUIController>();
  // Makes a click handler for one window. The inner lambda copies the handle and the id, because
  // it is kept by a button long after this function returns.
  auto open = [self](UIWindows id) {
    return [self, id] {
      // A tap during a running UI transition is dropped. The network is checked before the login,
      // so a player who is offline does not get the message about not being logged in.
      if (!self || Game::tweeningUI) return;
      if (!self->CheckIfConnectedToInternet()) return;
      if (!BackendManager::instance() || !BackendManager::instance()->loggedInToCurrentSession)
        return DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::NOTLOGGEDINMESSAGE),
                               Game::GetLocTxt(LKeys::OK), [](bool, bool) {});
      self->ShowWindow(id);
    };
  };
  // A column at the bottom right above the version, clear of the menu's own column wide and upright and
  // of the round buttons at the bottom left; buttons are placed by their centres.
  auto* social = AddRect(mainMenu, "Social", {1, 0}, {-40, 90}, {300, 320});
  // With centres at 270, 160 and 50 and a height of 84, the buttons span 228 to 312, 118 to 202
  // and 8 to 92. That leaves gaps of 26 and keeps the column inside its height of 320; the x of
  // 150 is half its width.
  Button(*social, "LeaderboardButton", LKeys::LEADERBOARD, "Secondary", {0, 0}, {150, 270}, {300, 84},
         open(UIWindows::LeaderboardWindow));
  Button(*social, "FriendsButton", LKeys::FRIENDS, "Secondary", {0, 0}, {150, 160}, {300, 84},
         open(UIWindows::FriendsWindow));
  Button(*social, "AddFriendButton", LKeys::ADDFRIEND, "Secondary", {0, 0}, {150, 50}, {300, 84},
         open(UIWindows::AddFriendWindow));
}

}  // namespace intro_build
}  // namespace ruvo
