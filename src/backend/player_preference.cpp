/*
 * Reads and writes named values in a key-value store through small typed helpers, and holds no
 * copy of them, so a getter sees what the store holds at that moment. The helpers look the store
 * up again on each call by way of store(), which lets bind() take effect at once. A getter
 * supplies its own default for a missing key. firstLaunchSetup() has to run before values worth
 * keeping are written, since it empties a store that lacks its marker key. Setters do not call
 * Save; that is left to save() and firstLaunchSetup().
 */
#include "backend/player_preference.h"

#include "platform/engine/engine.h"
#include "platform/engine/preferences.h"

namespace ruvo {

// The choice is made anew on each call, so a caller should not hold the reference across a bind()
// or a change of the current engine. Values are not carried over when the choice changes: what was
// written to the in-memory store stays there when an engine appears later.
engine::Preferences& PlayerPreference::store() {
  if (bound_) return *bound_;
  if (auto* e = engine::Engine::Current()) return e->Prefs();
  // A function-local static is built on the first call that gets this far and then lives until the
  // process ends, so the returned reference stays valid.
  static engine::Preferences memory;
  return memory;
}

namespace {
// The default travels as 1 or 0 and goes through the same comparison as a stored value, so a
// missing key yields exactly `def`. A stored 2 reads as false.
bool getBool(const char* key, bool def) {
  return PlayerPreference::store().GetInt(key, def ? 1 : 0) == 1;
}
void setBool(const char* key, bool v) {
  PlayerPreference::store().SetInt(key, v ? 1 : 0);
}
int getInt(const char* key, int def) {
  return PlayerPreference::store().GetInt(key, def);
}
void setInt(const char* key, int v) {
  PlayerPreference::store().SetInt(key, v);
}
std::string getStr(const char* key, const char* def) {
  return PlayerPreference::store().GetString(key, def);
}
void setStr(const char* key, const std::string& v) {
  PlayerPreference::store().SetString(key, v);
}
}  // namespace

// The getters' own defaults differ from a first launch: a missing "coins" reads as 0 and a missing
// sound switch as false, while this stores 1000 and true. A second call finds the marker and
// changes nothing.
void PlayerPreference::firstLaunchSetup() {
  auto& s = store();
  if (s.HasKey(kFirstLaunchKey)) return;
  s.DeleteAll();
  s.Save();
  // The marker must be written after DeleteAll, which would wipe it; without it the next start
  // would clear the player's progress again.
  s.SetInt(kFirstLaunchKey, 1);
  setIsSFXEnabled(true);
  setIsMusicEnabled(true);
  s.SetInt("coins", 1000);
  // -1 differs from the 0 that avatarIndex() returns for a missing key, so the two states can be
  // told apart only while this value is stored.
  setAvatarIndex(-1);
  s.Save();
}

// A group of setter calls can share one Save; call this after the last of them.
void PlayerPreference::save() {
  store().Save();
}

std::string PlayerPreference::playerName() {
  return getStr("playerName", "Player");
}
void PlayerPreference::setPlayerName(const std::string& v) {
  setStr("playerName", v);
}
std::string PlayerPreference::backendAccountID() {
  return getStr("backendAccountID", "");
}
void PlayerPreference::setBackendAccountID(const std::string& v) {
  setStr("backendAccountID", v);
}
int PlayerPreference::avatarIndex() {
  return getInt("avatarIndex", 0);
}
void PlayerPreference::setAvatarIndex(int v) {
  setInt("avatarIndex", v);
}
int PlayerPreference::coins() {
  return getInt("coins", 0);
}
void PlayerPreference::setCoins(int v) {
  setInt("coins", v);
}
int PlayerPreference::playerXP() {
  return getInt("playerXP", 0);
}
void PlayerPreference::setPlayerXP(int v) {
  setInt("playerXP", v);
}
int PlayerPreference::gamesPlayed() {
  return getInt("gamesPlayed", 0);
}
void PlayerPreference::setGamesPlayed(int v) {
  setInt("gamesPlayed", v);
}
int PlayerPreference::gamesWon() {
  return getInt("gamesWon", 0);
}
void PlayerPreference::setGamesWon(int v) {
  setInt("gamesWon", v);
}
// The stake falls back to 50 when none was stored; firstLaunchSetup() does not write one, so a new
// player starts from this default.
int PlayerPreference::playerBet() {
  return getInt("playerBet", 50);
}
void PlayerPreference::setPlayerBet(int v) {
  setInt("playerBet", v);
}
int PlayerPreference::playerCount() {
  return getInt("playerCount", 4);
}
void PlayerPreference::setPlayerCount(int v) {
  setInt("playerCount", v);
}
int PlayerPreference::launchCount() {
  return getInt("launchCount", 0);
}
void PlayerPreference::setLaunchCount(int v) {
  setInt("launchCount", v);
}
bool PlayerPreference::isLoggedIn() {
  return getBool("isLoggedIn", false);
}
void PlayerPreference::setIsLoggedIn(bool v) {
  setBool("isLoggedIn", v);
}
std::string PlayerPreference::loginType() {
  return getStr("loginType", "None");
}
void PlayerPreference::setLoginType(const std::string& v) {
  setStr("loginType", v);
}
std::string PlayerPreference::gameConfig() {
  return getStr("gameConfig", "");
}
void PlayerPreference::setGameConfig(const std::string& v) {
  setStr("gameConfig", v);
}
std::string PlayerPreference::shareUrlAvailablePlatformsMessage() {
  return getStr("shareUrlAvailablePlatformsMessage", "");
}
void PlayerPreference::setShareUrlAvailablePlatformsMessage(const std::string& v) {
  setStr("shareUrlAvailablePlatformsMessage", v);
}
bool PlayerPreference::showInterstitialOnLaunch() {
  return getBool("showInterstitialOnLaunch", false);
}
void PlayerPreference::setShowInterstitialOnLaunch(bool v) {
  setBool("showInterstitialOnLaunch", v);
}
bool PlayerPreference::enableVoiceChat() {
  return getBool("enableVoiceChat", false);
}
void PlayerPreference::setEnableVoiceChat(bool v) {
  setBool("enableVoiceChat", v);
}
bool PlayerPreference::isSFXEnabled() {
  return getBool("isSFXEnabled", false);
}
void PlayerPreference::setIsSFXEnabled(bool v) {
  setBool("isSFXEnabled", v);
}
bool PlayerPreference::isMusicEnabled() {
  return getBool("isMusicEnabled", false);
}
void PlayerPreference::setIsMusicEnabled(bool v) {
  setBool("isMusicEnabled", v);
}
// The struct is filled by position: music getter, effects getter, music setter, effects setter.
// The two getters have the same signature, as do the two setters, so swapping a pair would still
// compile. The pointers lead to the static accessors, so a later bind() also applies to whoever
// holds them.
SoundSwitches PlayerPreference::soundSwitches() {
  return {&isMusicEnabled, &isSFXEnabled, &setIsMusicEnabled, &setIsSFXEnabled};
}
bool PlayerPreference::defaultLangSelected() {
  return getBool("defaultLangSelected", false);
}
void PlayerPreference::setDefaultLangSelected(bool v) {
  setBool("defaultLangSelected", v);
}
std::string PlayerPreference::defaultSelectedLangCode() {
  return getStr("defaultSelectedLangCode", "en");
}
void PlayerPreference::setDefaultSelectedLangCode(const std::string& v) {
  setStr("defaultSelectedLangCode", v);
}
bool PlayerPreference::enjoyingTheGame() {
  return getBool("enjoyingTheGame", false);
}
void PlayerPreference::setEnjoyingTheGame(bool v) {
  setBool("enjoyingTheGame", v);
}
bool PlayerPreference::askedOnceIfEnjoyingTheGame() {
  return getBool("askedOnceIfEnjoyingTheGame", false);
}
void PlayerPreference::setAskedOnceIfEnjoyingTheGame(bool v) {
  setBool("askedOnceIfEnjoyingTheGame", v);
}
bool PlayerPreference::didRate() {
  return getBool("didRate", false);
}
void PlayerPreference::setDidRate(bool v) {
  setBool("didRate", v);
}
// Tells a missing entry from a stored empty string, which lastFreeTurnTimeTicks() returns alike as
// "". The key begins with a capital L, unlike the other named keys here, and must match in all
// three methods.
bool PlayerPreference::hasLastFreeTurnTimeTicks() {
  return store().HasKey("LastFreeTurnTimeTicks");
}
std::string PlayerPreference::lastFreeTurnTimeTicks() {
  return getStr("LastFreeTurnTimeTicks", "");
}
void PlayerPreference::setLastFreeTurnTimeTicks(const std::string& v) {
  setStr("LastFreeTurnTimeTicks", v);
}

}  // namespace ruvo
