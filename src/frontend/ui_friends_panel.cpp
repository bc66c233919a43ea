/*
 * Loads the friends list, fills its rows and sends invitations and friend requests. Opening the
 * friends window clears the list and loads it shortly after; the backend's entries are joined with
 * the room manager's online state and stored in friends, from which UpdateContent fills each view
 * by index. Invitations change the same items, so a refilled row shows what was sent. Asynchronous
 * answers go through handles, and list answers also through a serial number, since the window may
 * have closed meanwhile.
 */
#include <cctype>

#include "backend/backend_manager.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/ui_social_panels.h"
#include "net/room_network_manager.h"
#include "platform/engine/engine.h"
#include "ui/dialog_box.h"

namespace ruvo {

using ZelkUiFramework::ButtonState;
using ZelkUiFramework::LKeys;

namespace {

// The backend's entries are matched by ID with the room manager's friends. A friend it does not
// list, or a missing manager, counts as offline.
bool FriendOnline(const std::string& backendID) {
  if (auto* rooms = RoomNetworkManager::instance())
    for (const auto& f : rooms->backendFriends())
      if (f.backendID == backendID) return f.isOnline;
  return false;
}

void Alert(LKeys key) {
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(key), Game::GetLocTxt(LKeys::OK),
                  [](bool, bool) {});
}

}  // namespace

void UIFriendsPanel::OnEnable() {
  ResetFriends();
  auto self = HandleAs<UIFriendsPanel>();
  Invoke("LoadFriends", 0.1, [self] {
    if (self) self->LoadFriends();
  });
}

void UIFriendsPanel::OnDisable() {
  // Both steps are needed: the new serial number drops an answer still on its way, and
  // CancelInvoke stops a load whose 0.1 s delay has not yet run out.
  ++serial_;
  CancelInvoke();
}

void UIFriendsPanel::CloseWindow() {
  if (auto* c = controller.Get()) c->HideWindow(UIWindows::FriendsWindow);
}

void UIFriendsPanel::ResetFriends() {
  friends.clear();
  if (auto* list = friendsPanelScrollView.Get()) list->StartScrollView(0);
}

void UIFriendsPanel::LoadFriends() {
  BackendManager* backend = BackendManager::instance();
  if (!backend) return;
  auto self = HandleAs<UIFriendsPanel>();
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::FETCHINGFRIENDS), true, [self] {
    if (self) self->CloseWindow();
  });
  const unsigned serial = ++serial_;
  backend->GetFriendsList([self, serial](bool ok, const std::vector<ZelkUiFramework::FriendEntry>& entries) {
    // A stale answer leaves before it touches the loading screen, which may by then belong to a
    // newer request.
    if (!self || serial != self->serial_) return;
    DialogBox::HideLoadingScreen();
    if (!ok) return self->ShowErrorWindow(LKeys::GETFRIENDLISTFAILED);
    // An empty list is treated like a failure: a message is shown, and its OK closes the window.
    if (entries.empty()) return self->ShowErrorWindow(LKeys::NOFRIENDS);
    std::vector<FriendItem> rows;
    for (const auto& e : entries) {
      FriendItem item;
      item.name = e.displayName;
      item.backendID = e.playerId;
      item.pictureURL = e.avatarUrl;
      item.isOnline = FriendOnline(e.playerId);
      rows.push_back(std::move(item));
    }
    self->ProcessFriends(rows);
  });
}

void UIFriendsPanel::ProcessFriends(const std::vector<FriendItem>& rows) {
  // The items are stored before the list starts, because UpdateContent reads them by index. They
  // replace the old ones, so their invited marks and loaded pictures start afresh.
  friends = rows;
  if (auto* list = friendsPanelScrollView.Get()) list->StartScrollView(int(friends.size()));
}

void UIFriendsPanel::ShowErrorWindow(LKeys message) {
  auto self = HandleAs<UIFriendsPanel>();
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(message), Game::GetLocTxt(LKeys::OK),
                  [self](bool, bool) {
                    if (self) self->CloseWindow();
                  });
}

void UIFriendsPanel::UpdateContent(engine::GameObject& view, int index) {
  auto* row = view.GetComponent<UISocialRow>();
  if (!row || index < 0 || index >= int(friends.size())) return;
  row->row = index;
  FriendItem& item = friends[size_t(index)];
  // The invented name is written back into the item, so the row keeps it when it is scrolled away
  // and filled again.
  if (item.name.empty()) item.name = RandomPlayerName(GetEngine().LooksRandom());
  if (auto* name = row->nameLabel.Get()) name->SetText(item.name);
  if (auto* icon = row->onlineStatusIcon.Get())
    icon->color =
        item.isOnline ? engine::Color{0.3f, 0.85f, 0.45f, 1} : engine::Color{0.55f, 0.58f, 0.62f, 1};
  // Challenging needs a table to invite to: at the table the room is there; from the main menu the
  // invitation goes out once the private room this client creates is open.
  const auto screen = static_cast<UIScreens>(Game::uiScreen);
  const bool canChallenge = screen == UIScreens::GameplayScreen || screen == UIScreens::MainMenuScreen;
  if (auto* button = row->challengeButton.Get()) {
    button->GetGameObject().SetActive(canChallenge);
    if (canChallenge) {
      const bool enabled = item.isOnline && !item.invited;
      button->ChangeButtonState(enabled ? ButtonState::Enabled : ButtonState::Disabled);
      // invited is tested before isOnline, so a friend who goes offline after an invitation still
      // shows it as sent. The button is enabled in one case only: online and not yet invited.
      if (auto* t = row->challengeButtonText.Get())
        t->SetText(Game::GetLocTxt(item.invited    ? LKeys::INVITESENT
                                   : item.isOnline ? LKeys::INVITE
                                                   : LKeys::OFFLINE));
    }
  }
  row->ShowPicture(item.profileSprite);
  // A picture kept in the item is shown at once and not loaded again; otherwise ShowPicture has
  // just put up the spinner in place of the view's previous picture.
  if (item.profileSprite) return;
  auto self = HandleAs<UIFriendsPanel>();
  auto rowRef = row->HandleAs<UISocialRow>();
  LoadRowPicture(item.backendID, item.pictureURL, GetEngine().LooksRandom(),
                 [self, rowRef, index](const std::optional<std::string>& s) {
                   if (!self || !s) return;
                   if (index < int(self->friends.size())) self->friends[size_t(index)].profileSprite = s;
                   if (rowRef && rowRef->row == index) rowRef->ShowPicture(s);
                 });
}

void UIFriendsPanel::ChallengeFriend(int index) {
  if (index < 0 || index >= int(friends.size())) return;
  FriendItem& item = friends[size_t(index)];
  auto* rooms = RoomNetworkManager::instance();
  // These checks repeat the button's own conditions, so a second press on an invited row does
  // nothing.
  if (item.invited || !item.isOnline || !rooms) return;
  // The mark is set before the refresh, so the refilled row already shows the invitation as sent.
  item.invited = true;
  if (auto* list = friendsPanelScrollView.Get()) list->RefreshVisible();
  if (static_cast<UIScreens>(Game::uiScreen) == UIScreens::GameplayScreen) {
    rooms->ChallengeFriend(item.backendID, item.name);
    return;
  }
  // From the menu: create the private room; the invitation follows once it is open.
  rooms->ChallengeFriendOnceRoomIsOpen(item.backendID, item.name);
  // The invitation is handed to the room manager before this point, so it is already waiting when
  // the room is created.
  if (auto* c = controller.Get()) {
    c->HideWindow(UIWindows::FriendsWindow);
    c->createPrivateRoom();
  }
}

void UIAddFriendPanel::OnEnable() {
  if (auto* l = ownIdLabel.Get())
    l->SetText(Game::GetLocTxt(LKeys::PLAYERID) + ": " + PlayerProfile::backendID());
  if (auto* f = playerIdField.Get()) f->SetText("");
}

void UIAddFriendPanel::SendFriendRequest() {
  auto* field = playerIdField.Get();
  std::string id = field ? field->GetText() : std::string();
  // Spaces at both ends are dropped, so a pasted " AB12 " becomes "AB12". The empty test protects
  // back and front: a text of spaces alone ends empty and gets the message for a missing ID. The
  // cast is needed because isspace is undefined for negative char values.
  while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
    id.pop_back();
  while (!id.empty() && std::isspace(static_cast<unsigned char>(id.front())))
    id.erase(id.begin());
  if (id.empty()) return Alert(LKeys::ENTERPLAYERID);
  if (id == PlayerProfile::backendID()) return Alert(LKeys::CANNOTADDYOURSELF);
  BackendManager* backend = BackendManager::instance();
  auto* rooms = RoomNetworkManager::instance();
  if (!backend || !rooms || !backend->loggedInToCurrentSession || !Game::isConnectedToInternet())
    return Alert(LKeys::NOTLOGGEDINMESSAGE);
  // The checks that need no request come first, so the backend is asked only about an ID that is
  // neither one's own nor a listed friend's.
  for (const auto& f : rooms->backendFriends())
    if (f.backendID == id) return Alert(LKeys::ALREADYFRIENDS);
  // Only a player the backend knows gets the request; the notice names the player as the backend has it.
  auto self = HandleAs<UIAddFriendPanel>();
  backend->GetPlayerAccountInfo(id, [self, id](bool found, const ZelkUiFramework::AccountInfo& info) {
    if (!self) return;
    // The manager is looked up again because the answer can come later, when the pointer checked
    // above may no longer hold.
    auto* rooms = RoomNetworkManager::instance();
    if (!found || !rooms) return Alert(LKeys::NOSUCHPLAYER);
    // A player without a display name is named by ID. The field is cleared only after the request
    // goes out, so a refused ID stays there to be corrected.
    rooms->AddFriend(id, info.displayName.empty() ? id : info.displayName);
    if (auto* f = self->playerIdField.Get()) f->SetText("");
  });
}

}  // namespace ruvo
