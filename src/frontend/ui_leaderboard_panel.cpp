/*
 * Shows the global and weekly leaderboards and holds the picture and name helpers that the friends
 * rows use too. ShowLeaderboard swaps the button styles, then shows rows it already has or
 * requests them, stores them and passes on to ShowList. Each board's rows sit in an optional,
 * where no value means not loaded; closing the window empties both. UpdateContent fills a view
 * from those rows and stores invented names and loaded pictures back in them.
 */
#include <charconv>

#include "backend/backend_manager.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/extension_utils.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/ui_social_panels.h"
#include "platform/engine/engine.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/sprite_library.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

namespace {

const std::vector<std::string>& GuestAvatars() {
  return ZelkUiFramework::GameSkinData::gameSkin().currentGameData().guestAvatars;
}

std::optional<std::string> RandomAvatar(engine::Random& random) {
  const auto& avatars = GuestAvatars();
  if (avatars.empty()) return std::nullopt;
  // From 0 to the number of avatars − 2: the last picture is never drawn.
  const int last = std::max(1, int(avatars.size()) - 1);
  return avatars[size_t(random.Range(0, last))];
}

}  // namespace

std::string RandomPlayerName(engine::Random& random) {
  return "Player_" + std::to_string(random.Range(100, 999));
}

// The text decides the route: a valid address, a whole number within the avatar list, or anything
// else. A caller must not count on done being called, since the address route never calls it.
void LoadRowPicture(const std::string& backendID, const std::string& pictureURL, engine::Random& random,
                    std::function<void(const std::optional<std::string>&)> done) {
  BackendManager* backend = BackendManager::instance();
  if (ExtensionUtils::IsValidURL(pictureURL)) {
    // Only the server's own pictures are fetched; the game has no decoder for a downloaded image, so a
    // row with an address keeps its spinner (the game's own avatars are indices).
    if (backend) backend->DownloadProfilePicture(pictureURL, [](bool, std::shared_ptr<const std::string>) {});
    return;
  }
  int index = -1;
  const auto* begin = pictureURL.data();
  const auto result = std::from_chars(begin, begin + pictureURL.size(), index);
  // The number must take up the whole text: "7" is read as an index, while "7a" stops before the
  // end and gets a random avatar. A negative number, one too large for int or one past the last
  // avatar goes the same way.
  if (pictureURL.empty() || result.ec != std::errc() || result.ptr != begin + pictureURL.size() ||
      index < 0 || index >= int(GuestAvatars().size()))
    return done(RandomAvatar(random));
  if (backend) return backend->GetProfileImage(backendID, pictureURL, std::move(done), false);
  // Without a backend the index picks the avatar straight from the skin's list.
  done(GuestAvatars()[size_t(index)]);
}

void UISocialRow::ShowPicture(const std::optional<std::string>& sprite) {
  // The spinner is switched before the picture is checked, so it is right even in a row without a
  // picture part.
  if (auto* l = loader.Get()) l->SetActive(!sprite);
  auto* pic = profilePic.Get();
  if (!pic) return;
  if (sprite) {
    pic->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(*sprite, 128, 128);
    pic->color = {1, 1, 1, 1};
  } else {
    pic->sprite = nullptr;
    pic->color = {0.3f, 0.34f, 0.4f, 1};
  }
}

void UILeaderboardPanel::OnEnable() {
  ShowGlobalLeaderboard();
}

void UILeaderboardPanel::OnDisable() {
  ++serial_;
  // The rows are kept only while the window is open: switching between the boards reuses them, and
  // the next opening fetches them anew.
  globalLeaderboard.reset();
  weeklyLeaderboard.reset();
}

void UILeaderboardPanel::CloseWindow() {
  if (auto* c = controller.Get()) c->HideWindow(UIWindows::LeaderboardWindow);
}

void UILeaderboardPanel::ShowErrorWindow(LKeys header, LKeys key, std::function<void()> callback) {
  // Both lists are hidden, whichever was asked for, so no old rows stand behind the message.
  for (auto* list : {globalLeaderboardScrollView.Get(), weeklyLeaderboardScrollView.Get()})
    if (list) list->GetGameObject().SetActive(false);
  DialogBox::Show(Game::GetLocTxt(header), Game::GetLocTxt(key), Game::GetLocTxt(LKeys::OK),
                  [callback = std::move(callback)](bool, bool) {
                    // The callback may be null, as after a failed fetch; OK then closes only the
                    // dialog and the window stays open.
                    if (callback) callback();
                  });
}

void UILeaderboardPanel::ShowList(bool weekly) {
  RecyclingList* list = (weekly ? weeklyLeaderboardScrollView : globalLeaderboardScrollView).Get();
  const auto& rows = weekly ? weeklyLeaderboard : globalLeaderboard;
  if (!list || !rows) return;
  list->GetGameObject().SetActive(true);
  list->StartScrollView(int(rows->size()));
}

void UILeaderboardPanel::ShowLeaderboard(bool weekly) {
  auto self = HandleAs<UILeaderboardPanel>();
  // The connection is checked before the stored rows, so being offline gives the message even for
  // a board already loaded.
  if (!Game::isConnectedToInternet())
    return ShowErrorWindow(LKeys::NONET, LKeys::CHECKCONNECTION, [self] {
      if (self) self->CloseWindow();
    });
  if (auto* other = (weekly ? globalLeaderboardScrollView : weeklyLeaderboardScrollView).Get())
    other->GetGameObject().SetActive(false);
  auto* pressed = (weekly ? _weeklyLeaderboardButton : _globalLeaderboardButton).Get();
  auto* normal = (weekly ? _globalLeaderboardButton : _weeklyLeaderboardButton).Get();
  if (pressed && _selectedStyle) pressed->SwapStyle(_selectedStyle);
  if (normal && _normalStyle) normal->SwapStyle(_normalStyle);
  // This tests whether the optional holds rows, not what they contain. A board loaded since the
  // window opened is shown without another request.
  if (weekly ? weeklyLeaderboard : globalLeaderboard) return ShowList(weekly);
  BackendManager* backend = BackendManager::instance();
  if (!backend) return;
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::FETCHINGLEADERBOARD), true, [self] {
    if (self) self->CloseWindow();
  });
  ++requests;
  // Both boards share one serial number, so asking for one drops an answer still due for the
  // other.
  const unsigned serial = ++serial_;
  backend->GetTopPlayersLeaderboard(
      weekly ? "WeeklyLeaderboard" : "HighScoreLeaderboard", kRows,
      [self, serial, weekly](bool ok, const std::vector<ZelkUiFramework::LeaderboardEntry>& entries) {
        if (!self || serial != self->serial_) return;
        DialogBox::HideLoadingScreen();
        if (!ok || entries.empty())
          return self->ShowErrorWindow(LKeys::ALERT, LKeys::GETLEADERBOARDFAILED, nullptr);
        std::vector<LeaderboardItem> rows;
        // The entry's position counts from 0 and the row's from 1, so position 0 is shown as 1.
        for (const auto& e : entries)
          rows.push_back(
              {e.displayName, e.playerId, e.avatarUrl, "", std::nullopt, e.position + 1, int(e.statValue)});
        (weekly ? self->weeklyLeaderboard : self->globalLeaderboard) = std::move(rows);
        self->ShowList(weekly);
      });
}

void UILeaderboardPanel::UpdateContent(engine::GameObject& view, int index, bool weekly) {
  auto& rows = weekly ? weeklyLeaderboard : globalLeaderboard;
  auto* row = view.GetComponent<UISocialRow>();
  if (!rows || !row || index < 0 || index >= int(rows->size())) return;
  row->row = index;
  LeaderboardItem& item = (*rows)[size_t(index)];
  if (item.name.empty()) item.name = RandomPlayerName(GetEngine().LooksRandom());
  // The test for an empty ID keeps a row without one from being taken for the player's own when
  // the profile has no ID either.
  const bool own = !item.backendID.empty() && item.backendID == PlayerProfile::backendID();
  if (auto* name = row->nameLabel.Get()) {
    name->SetText(own ? Game::GetLocTxt(LKeys::YOU) : item.name);
    // Size, text and underline are set for both cases, because a view that showed the own row may
    // be filled with another player's.
    name->SetFontSize(own ? 35 : 30);
  }
  if (auto* u = row->underline.Get()) u->SetActive(own);
  if (auto* s = row->standingLabel.Get()) s->SetText(std::to_string(item.position));
  if (auto* s = row->scoreLabel.Get()) s->SetText(std::to_string(item.score));
  row->ShowPicture(item.profileSprite);
  if (item.profileSprite) return;
  auto self = HandleAs<UILeaderboardPanel>();
  auto rowRef = row->HandleAs<UISocialRow>();
  LoadRowPicture(item.backendID, item.pictureURL, GetEngine().LooksRandom(),
                 [self, rowRef, index, weekly](const std::optional<std::string>& s) {
                   if (!self || !s) return;
                   // The list is looked up again when the picture arrives, since closing the
                   // window empties it. A pointer to the item kept from the call could by then
                   // point at freed memory.
                   auto& list = weekly ? self->weeklyLeaderboard : self->globalLeaderboard;
                   if (list && index < int(list->size())) (*list)[size_t(index)].profileSprite = s;
                   // The view may show another row by now.
                   if (rowRef && rowRef->row == index) rowRef->ShowPicture(s);
                 });
}

}  // namespace ruvo
