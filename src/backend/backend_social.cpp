// Leaderboards, the friends list, adding a friend, and the players' pictures.
#include <initializer_list>
#include <string_view>

#include "backend/backend_manager.h"
#include "backend/backend_values.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "platform/engine/log.h"
#include "ui/game_skins.h"

namespace ZelkUiFramework {

using ruvo::PlayerProfile;
using ruvo::backendsvc::BackendResult;

// When the backend cannot be called this returns without invoking the callback, so a caller must
// not wait on it for an answer. A failed request does answer, with false and an empty list.
void BackendManager::GetTopPlayersLeaderboard(const std::string& statisticName, int maxResultsCount,
                                              GetLeaderboard done) {
  if (!CanCallBackend()) return;
  client()->GetLeaderboard(
      statisticName, maxResultsCount,
      [alive = std::weak_ptr<bool>(alive_), done = std::move(done)](const BackendResult& r) {
        if (!alive.lock() || !done) return;
        if (!r.ok) return done(false, {});
        done(true, ruvo::backendsvc::ParseLeaderboard(r.data));
      });
}

void BackendManager::GetFriendsList(GetFriends done) {
  if (!CanCallBackend()) return;
  client()->GetFriends([alive = std::weak_ptr<bool>(alive_), done = std::move(done)](const BackendResult& r) {
    if (!alive.lock() || !done) return;
    if (!r.ok) return done(false, {});
    done(true, ruvo::backendsvc::ParseFriends(r.data));
  });
}

// Unlike the two list readers above, this one reports being offline or logged out to the caller,
// at once and before the function returns.
void BackendManager::AddFriend(const std::string& friendBackendId, WriteDone done) {
  if (!CanCallBackend()) {
    if (done)
      done(false, BackendError{0, static_cast<int>(ruvo::backendsvc::BackendErrorCode::kNotLoggedIn),
                               "NotLoggedIn", "offline or not logged in", 0});
    return;
  }
  client()->AddFriend(friendBackendId, [alive = std::weak_ptr<bool>(alive_), friendBackendId,
                                        done = std::move(done)](const BackendResult& r) {
    if (!alive.lock()) return;
    if (r.ok) {
      if (countAchievementStep)
        for (const char* id : {"add1friend", "add10friends", "add25friends"})
          countAchievementStep(id, 1);
    } else {
      ruvo::engine::log::Warn("backend: friend {} not added ({})", friendBackendId, r.error.errorMessage);
    }
    if (done) done(r.ok, r.ok ? std::nullopt : std::optional<BackendError>(r.error));
  });
}

// Maps an index to a sprite name of the current skin, from the fake online players' list or the
// guests' list. An index outside the chosen list gives nothing, so an index stored under a skin
// with more avatars is harmless here.
std::optional<std::string> BackendManager::GuestAvatarSprite(int index, bool fakeOnline) const {
  const GameData& data = GameSkinData::gameSkin().currentGameData();
  const auto& sprites = fakeOnline ? data.onlineFakePlayerAvatars : data.guestAvatars;
  if (index < 0 || index >= static_cast<int>(sprites.size())) return std::nullopt;
  return sprites[static_cast<size_t>(index)];
}

// An index of 0 or more, such as "3", is answered at once from the guest avatars. Only a negative
// one, such as "-1", costs an account request, and then the callback runs later.
void BackendManager::GetProfileImage(const std::string& backendId, const std::string& avatarUrl,
                                     SpriteCallback done, bool isFakeOnline) {
  if (!done) return;
  const int index = AvatarIndexFromUrl(avatarUrl);
  if (index >= 0) return done(GuestAvatarSprite(index, false));
  // A negative index: the account itself says which picture it has.
  if (!CanCallBackend()) return done(std::nullopt);
  GetPlayerAccountInfo(
      backendId, [this, done = std::move(done), isFakeOnline](bool found, const AccountInfo& info) {
        // An account that was not found is given -1, which leads to the same empty answer as an
        // account without a picture.
        const int accountIndex = found ? AvatarIndexFromUrl(info.avatarUrl) : -1;
        done(accountIndex >= 0 ? GuestAvatarSprite(accountIndex, isFakeOnline) : std::nullopt);
      });
}

// Answers only for guest logins; for other login types the callback is not invoked.
void BackendManager::GetLocalPlayerProfileImage(SpriteCallback done) {
  if (!done || loginType != LoginType::Guest) return;
  if (PlayerProfile::guestAvatarIndex() < 0 && loggedInToCurrentSession) {
    const int index = AvatarIndexFromUrl(GetLocalUserAvatarURL());
    if (index < 0) return done(std::nullopt);
    // Keeping the index means that later calls take the direct path below and no longer consult
    // the account.
    PlayerProfile::setGuestAvatarIndex(index);
    return done(GuestAvatarSprite(index, false));
  }
  done(GuestAvatarSprite(PlayerProfile::guestAvatarIndex(), false));
}

namespace {

// The server's own rule for picture names: nothing that could leave its folder.
bool SafePictureName(std::string_view name, std::initializer_list<std::string_view> extensions) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 64) return false;
  bool known = false;
  for (auto extension : extensions)
    known = known || name.substr(dot) == extension;
  if (!known) return false;
  for (char c : name.substr(0, dot))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

bool BackendManager::IsServerPictureUrl(const std::string& url) const {
  if (!client()) return false;
  const std::string prefix = client()->BaseUrl() + "/avatars/";
  // The length test refuses the bare folder, which has no picture name after it.
  if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
  return SafePictureName(std::string_view(url).substr(prefix.size()), {".png", ".svg"});
}

void BackendManager::DownloadProfilePicture(const std::string& url, PictureCallback done) {
  if (!done) return;
  // The cache is keyed by the full address as the caller gave it, and a hit answers before the
  // function returns.
  if (auto cached = pictures_.find(url); cached != pictures_.end()) return done(true, cached->second);
  if (!IsServerPictureUrl(url)) {
    ruvo::engine::log::Warn("backend: picture address refused (not this server's): {}", url.substr(0, 200));
    return done(false, nullptr);
  }
  // The check above has established that a client exists and that the address begins with its
  // base, so cutting off the base leaves a path such as "/avatars/fox.png".
  FetchServerPicture(url, url.substr(client()->BaseUrl().size()), std::move(done));
}

// Accepts either a full address on this server or the path alone, and both come out as a path such
// as "/ads/card.svg". An empty result means refused, also when there is no client yet.
std::string BackendManager::ServerPromotionPicturePath(const std::string& url) const {
  if (!client()) return {};
  constexpr std::string_view kFolder = "/ads/";
  std::string_view path = url;
  const std::string base = client()->BaseUrl();
  if (path.substr(0, base.size()) == base) path.remove_prefix(base.size());
  if (path.substr(0, kFolder.size()) != kFolder) return {};
  if (!SafePictureName(path.substr(kFolder.size()), {".svg"})) return {};
  return std::string(path);
}

void BackendManager::DownloadPromotionPicture(const std::string& url, PictureCallback done) {
  if (!done) return;
  if (auto cached = pictures_.find(url); cached != pictures_.end()) return done(true, cached->second);
  const std::string path = ServerPromotionPicturePath(url);
  if (path.empty()) {
    ruvo::engine::log::Warn("backend: promotion picture refused (not this server's house ads): {}",
                            url.substr(0, 200));
    return done(false, nullptr);
  }
  FetchServerPicture(url, path, std::move(done));
}

// Requests for the same address share one download: if three callers ask while it runs, one fetch
// is sent and three callbacks are answered. The address is the key for the cache and the waiting
// list, while the path is what is requested.
void BackendManager::FetchServerPicture(const std::string& url, const std::string& path,
                                        PictureCallback done) {
  if (!CanCallBackend()) return done(false, nullptr);
  auto& waiting = picturesLoading_[url];
  waiting.push_back(std::move(done));
  // A list longer than one means that an earlier caller has already started the fetch, whose
  // answer will serve this caller too.
  if (waiting.size() > 1) return;
  client()->Fetch(
      path, kMaxPictureBytes, [this, url, alive = std::weak_ptr<bool>(alive_)](int status, std::string body) {
        if (!alive.lock()) return;
        std::shared_ptr<const std::string> bytes;
        if (status == 200 && !body.empty()) {
          bytes = std::make_shared<const std::string>(std::move(body));
          // Only a complete, non-empty answer is cached. After a failure nothing is kept, so the
          // next request for this address tries again.
          pictures_[url] = bytes;
        } else {
          ruvo::engine::log::Warn("backend: picture {} not loaded (HTTP {})", url.substr(0, 200), status);
        }
        // The list is taken out and its entry erased before any callback runs. A callback may ask
        // for the same address again, and that must find the cache or start a new fetch, not
        // change the list being walked.
        auto callbacks = std::move(picturesLoading_[url]);
        picturesLoading_.erase(url);
        for (auto& callback : callbacks)
          callback(bytes != nullptr, bytes);
      });
}

}  // namespace ZelkUiFramework
