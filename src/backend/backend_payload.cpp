// The login payload and the remote configuration (title data) it carries.
#include <charconv>
#include <cstdio>

#include "backend/achievements_handler.h"
#include "backend/backend_manager.h"
#include "backend/backend_values.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "platform/engine/log.h"

namespace ZelkUiFramework {

using nlohmann::json;
using ruvo::Game;
using ruvo::PlayerPreference;
using ruvo::PlayerProfile;

// A number outside int's range gives nothing rather than a wrapped value: 3000000000 is above
// INT32_MAX, so it is refused. A fraction such as 2.0 is neither an integer nor a string to the
// JSON library and gives nothing too.
std::optional<int> ParseLenientJsonInt(const json& value) {
  if (value.is_number_integer()) {
    const auto n = value.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int>(n);
  }
  if (!value.is_string()) return std::nullopt;
  return ParseLenientInt(std::string_view(value.get_ref<const std::string&>()));
}

// Trims spaces at both ends, drops one leading plus and then demands that the whole remainder be a
// number. " +42 " becomes "42" and gives 42, while "4 2" stops at the inner space and gives
// nothing.
std::optional<int> ParseLenientInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus, so the plus has to go before the call.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The end check refuses trailing text: for "12a" the conversion succeeds with 12 but stops
  // before the "a". A number too large for int comes back as an error code, not as a clipped
  // value.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return out;
}

bool ParseLenientBool(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (!value.is_string()) return false;
  std::string text = value.get<std::string>();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text == "true";
}

// "7" gives 7 and "-1" gives -1, so callers must still check for a negative index. Text that is a
// real address gives 0, which is a usable index and not a sign of failure.
int AvatarIndexFromUrl(const std::string& avatarUrl) {
  return ParseLenientInt(std::string_view(avatarUrl)).value_or(0);
}

// "O" round-trip text: 2026-12-24T21:35:10.1234567Z, with +01:00 for an offset, or neither (local kind,
// read as UTC).
std::optional<std::chrono::system_clock::time_point> ParseRoundTripTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
  // The %n stores how many characters were read and is not counted in the result, so six means
  // that all date and time fields matched. What follows them is parsed by hand from that position.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(mo), std::chrono::day(d)};
  // date.ok() refuses days the calendar lacks, such as 30 February. A second of 60 passes, as in a
  // leap second, and the sum below carries it into the next minute: 21:35:60 becomes 21:36:00.
  if (!date.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
  std::string_view rest(text.c_str() + consumed);
  std::chrono::nanoseconds fraction{0};
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    // Each digit is worth a tenth of the one before, starting at 100000000 ns. For ".25" that is
    // 200000000 + 50000000 = 250000000 ns. From the tenth digit on the scale is 0, so further
    // digits are consumed without effect.
    int64_t scale = 100000000, digits = 0;
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
      fraction += std::chrono::nanoseconds((rest.front() - '0') * scale);
      scale /= 10;
      rest.remove_prefix(1);
      ++digits;
    }
    if (digits == 0) return std::nullopt;
  }
  std::chrono::minutes offset{0};
  if (rest == "Z") {
    rest = {};
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    const auto oh = ParseLenientInt(rest.substr(1, 2)), om = ParseLenientInt(rest.substr(4, 2));
    if (!oh || !om) return std::nullopt;
    // The sign applies to hours and minutes together: "-05:30" is -(5 * 60 + 30) = -330 minutes.
    offset = std::chrono::minutes((rest[0] == '-' ? -1 : 1) * (*oh * 60 + *om));
    rest = {};
  }
  // An accepted zone has emptied the rest by now, so anything still here is unknown text and
  // refuses the whole value.
  if (!rest.empty()) return std::nullopt;
  // The offset is subtracted because the text shows local time: 21:35:10+01:00 is 20:35:10 UTC.
  // The fraction is cut to the resolution of the system clock.
  return std::chrono::sys_days(date) + std::chrono::hours(h) + std::chrono::minutes(mi) +
         std::chrono::seconds(s) + std::chrono::duration_cast<std::chrono::system_clock::duration>(fraction) -
         offset;
}

namespace {

// A missing field and one that is not a string both give empty text, so callers cannot tell the
// two apart.
std::string TextField(const json& object, const char* field) {
  if (!object.is_object()) return {};
  auto it = object.find(field);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A title data value that holds a JSON object; an empty object when it is not one.
json ObjectText(const std::string& text) {
  auto parsed = ruvo::engine::ParseJson(text);
  return parsed && parsed->is_object() ? *parsed : json::object();
}

// Missing, malformed and out-of-range values all read as 0. Numbers may come as JSON integers or
// as text, so 3 and "3" are equal here.
int IntField(const json& object, const char* field) {
  auto it = object.find(field);
  return it == object.end() ? 0 : ParseLenientJsonInt(*it).value_or(0);
}

bool BoolField(const json& object, const char* field) {
  auto it = object.find(field);
  return it != object.end() && ParseLenientBool(*it);
}

}  // namespace

// Takes over one login answer in a fixed order. The records and title data are stored first
// because the later steps read them back through record() and ApplyTitleData(). The completion
// event comes last, so its listeners find the state already filled in.
void BackendManager::ProcessPlayerDataPayLoad(const json& payload) {
  // 1. Coins: the backend's balance is the one of this run.
  if (auto currency = payload.find("currency"); currency != payload.end() && currency->is_object()) {
    auto coins = currency->find(Game::CURRENCY_COINS);
    // A currency object without a coins entry, or with an unreadable one, sets the balance to 0.
    // With no currency object at all the balance is left untouched.
    PlayerProfile::InitCurrency(coins != currency->end() ? ParseLenientJsonInt(*coins).value_or(0) : 0);
  }
  // 2. The records, the account and the remote configuration as they came.
  completeUserData.clear();
  if (auto data = payload.find("playerData"); data != payload.end() && data->is_object()) {
    for (const auto& [key, record] : data->items()) {
      if (!record.is_object()) continue;
      // The second member is true unless the permission is exactly "Public", so a record with a
      // missing permission counts as not public.
      completeUserData[key] = {TextField(record, "value"), TextField(record, "permission") != "Public"};
    }
  }
  if (auto info = payload.find("accountInfo"); info != payload.end() && info->is_object())
    userAccountInfo = AccountInfo{TextField(*info, "playerId"), TextField(*info, "displayName"),
                                  TextField(*info, "avatarUrl")};
  completeTitleData.clear();
  if (auto title = payload.find("titleData"); title != payload.end() && title->is_object()) {
    // Values that are not strings are turned back into JSON text, so that ApplyTitleData can parse
    // both forms alike. An object sent directly and the same object sent as a string end up as
    // text for ObjectText.
    for (const auto& [key, value] : title->items())
      completeTitleData[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  auto record = [this](const char* key) { return GetLocalPlayerTitleDataValue(key); };
  // 3. Achievements.
  if (loadAchievements) {
    // The handler is called even without a stored record, with empty text, so that loading still
    // takes place for a new account.
    auto stored = record(Game::PTD_ACHIEVEMENTS);
    loadAchievements(stored ? stored->value : std::string());
    // The backend's own progress is what counts; the record may lag it (a report answered after the
    // record was last saved).
    if (auto* handler = achievements()) handler->FetchBackendProgress();
  }
  // 4. The daily reward's records.
  if (auto when = record(Game::PTD_LASTREWARDTIME)) lastRewardTime = ParseRoundTripTime(when->value);
  auto reward = record(Game::PTD_LASTREWARD);
  lastReward = reward ? ParseLenientInt(std::string_view(reward->value)).value_or(0) : 0;
  // 5. The avatar: the account's, when this device has none (a reinstall).
  if (PlayerProfile::guestAvatarIndex() == -1) {
    // This relies on the account information stored in step 2. An avatar text that is not a number
    // gives index 0, and the device then no longer counts as having none.
    const int index = AvatarIndexFromUrl(GetLocalUserAvatarURL());
    PlayerProfile::setGuestAvatarIndex(index);
    if (loginType == LoginType::Guest) UpdateUserAvatarURL(std::to_string(index));
  }
  // The name and the game counters are the backend's too: a reinstalled device starts from the defaults,
  // and the account is what keeps the player's own. A new account has no name yet (it takes this device's).
  if (userAccountInfo && !userAccountInfo->displayName.empty() &&
      userAccountInfo->displayName != PlayerProfile::playerName())
    PlayerProfile::setPlayerName(userAccountInfo->displayName);
  auto counter = [&](const char* key) {
    auto r = record(key);
    return r ? ParseLenientInt(std::string_view(r->value)).value_or(0) : 0;
  };
  PlayerProfile::InitGameCounters(counter(Game::PTD_GAMES_PLAYED_COUNT),
                                  counter(Game::PLAYERDATA_GAMESWONCOUNT));
  // 6. XP.
  if (auto xp = record(Game::PTD_PLAYER_XP))
    PlayerProfile::setPlayerXP(ParseLenientInt(std::string_view(xp->value)).value_or(0));
  else
    UpdateUserData(Game::PTD_PLAYER_XP, "0", true);
  // 7. The remote configuration.
  ApplyTitleData();
  // 8.
  onBackendSetupCompleteEvent.Raise(true);
}

// Each setting is applied only when its key came with the payload; an absent key leaves the
// current value alone. A key that is present but malformed does overwrite: a broken ad
// configuration parses to an empty object, which sets its priorities to 0 and its switches to
// false.
void BackendManager::ApplyTitleData() {
  auto value = [this](const char* key) -> const std::string* {
    auto it = completeTitleData.find(key);
    return it == completeTitleData.end() ? nullptr : &it->second;
  };
  if (auto* text = value(Game::TD_ROOM_GAME_VERSION))
    Game::remoteGameVersion = IntField(ObjectText(*text), "roomVerAndroid");
  if (auto* text = value(Game::TD_CROSS_PROMOTION_DATA)) crossPromotionDataJSON = *text;
  if (auto* text = value(Game::TD_AD_CONFIG)) {
    const json ads = ObjectText(*text);
    Game::adNetworkPriority = IntField(ads, "admobintandrewardpriority");
    Game::bannerNetworkPriority = IntField(ads, "admobbannerpriority");
    Game::showBanner = BoolField(ads, "showbanner");
    Game::showInterstial = BoolField(ads, "showinterstitial");
    Game::useAdaptiveBanner = BoolField(ads, Game::USEADAPTIVEBANNER);
  }
  if (auto* text = value(Game::TD_GAME_CONFIG)) ProcessGameConfig(*text);
  if (auto* text = value(Game::TD_APP_SHARE_URLS)) {
    const json share = ObjectText(*text);
    // An empty message keeps the stored copy: the share texts fall back on it, and an empty one would
    // leave them without any download hint.
    if (auto message = share.find("message");
        message != share.end() && message->is_string() && !message->get<std::string>().empty())
      PlayerPreference::setShareUrlAvailablePlatformsMessage(message->get<std::string>());
  }
  if (auto* text = value(Game::TD_GAME_REDIRECT_CONFIG)) gameRedirectConfig = *text;
  // json(*text) wraps the text as a JSON string and does not parse it, which is the form
  // ParseLenientBool compares without regard to case.
  if (auto* text = value(Game::SHOWINTERSTITIALONLAUNCH))
    PlayerPreference::setShowInterstitialOnLaunch(ParseLenientBool(json(*text)));
  if (auto* text = value(Game::INTERSTITIALONLAUNCHFREQUNCY))
    interstitialLaunchFrequncy = ParseLenientInt(std::string_view(*text)).value_or(0);
  if (auto* text = value(Game::ENABLEVOICECHAT))
    PlayerPreference::setEnableVoiceChat(ParseLenientBool(json(*text)));
}

// Picks between the configuration just received and the one kept on the device by version number.
// With 5 kept, a remote 6 is stored and used, while a remote 5 or 4 leaves the kept one in force.
// Remote text that does not parse changes nothing.
void BackendManager::ProcessGameConfig(const std::string& remoteJson) {
  const auto remote = ruvo::engine::FromJson<ruvo::GameConfig>(remoteJson);
  if (!remote) return;
  const std::string stored = PlayerPreference::gameConfig();
  if (stored.empty()) {
    // The text is stored as received rather than written again from the parsed object, so the next
    // run parses the same input.
    PlayerPreference::setGameConfig(remoteJson);
    return Game::CacheGameConfig(*remote);
  }
  const auto kept = ruvo::engine::FromJson<ruvo::GameConfig>(stored);
  if (!kept) return;
  if (remote->configVersion > kept->configVersion) {
    PlayerPreference::setGameConfig(remoteJson);
    return Game::CacheGameConfig(*remote);
  }
  Game::CacheGameConfig(*kept);
}

}  // namespace ZelkUiFramework
