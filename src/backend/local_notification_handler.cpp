/*
 * Keeps one local reminder that is shown once its due time has passed. Start shows a stored
 * reminder that came due earlier, then schedules a new one and saves it in the preferences; Update
 * polls the wall clock and fires it during the run. The due time is kept in Unix seconds, so it
 * keeps its meaning across restarts.
 */
#include "backend/local_notification_handler.h"

#include <nlohmann/json.hpp>

#include "cards/game.h"
#include "platform/engine/engine.h"
#include "platform/engine/preferences.h"
#include "ui/game_skins.h"

namespace ZelkUiFramework {

using nlohmann::json;
using ruvo::Game;

// Stored form: {"due": Unix seconds, "title": ..., "message": ..., "data": ...}.
std::optional<LocalNotificationHandler::Pending> LocalNotificationHandler::LoadPending() {
  // The false argument turns parse errors into a discarded value instead of an exception, and the
  // object check then rejects it.
  const json stored = json::parse(GetEngine().Prefs().GetString(kPendingKey), nullptr, false);
  if (!stored.is_object() || !stored.contains("due") || !stored["due"].is_number_integer())
    return std::nullopt;
  Pending p;
  p.dueUnixSeconds = stored["due"].get<long long>();
  p.notification = {stored.value("title", std::string()), stored.value("message", std::string()),
                    stored.value("data", std::string())};
  return p;
}

void LocalNotificationHandler::SavePending(const std::optional<Pending>& pending) {
  auto& prefs = GetEngine().Prefs();
  if (!pending) {
    prefs.SetString(kPendingKey, "");
  } else {
    prefs.SetString(kPendingKey, json{{"due", pending->dueUnixSeconds},
                                      {"title", pending->notification.title},
                                      {"message", pending->notification.message},
                                      {"data", pending->notification.callbackData}}
                                     .dump());
  }
  // Saves at once, so the change does not wait for some later save.
  prefs.Save();
}

void LocalNotificationHandler::Fire(const Pending& pending) {
  // With no sink set the reminder is dropped, not kept for later.
  if (sink) sink->Show(pending.notification);
}

void LocalNotificationHandler::Start() {
  // The flag is shared through Game, so only the first call has any effect, even across several
  // handlers.
  if (std::exchange(Game::didInitializeNotification, true)) return;
  const long long now = GetEngine().Wall().NowUnixSeconds();
  // One that came due while the game was closed is shown now; one still ahead is replaced.
  if (auto old = LoadPending(); old && old->dueUnixSeconds <= now) Fire(*old);
  const auto& skin = GameSkinData::gameSkin().currentGameData();
  Pending next;
  // A delay of 24 gives 86400 seconds. The LL suffix makes the product a long long.
  next.dueUnixSeconds = now + 3600LL * _hoursDelay;
  next.notification.title = skin.gameTitle;
  next.notification.message = Game::GetLocTxt(LKeys::LOCALNOTIFICATIONMESSAGE) +
                              std::to_string(skin.localNotificationReward) + " " +
                              Game::GetLocTxt(LKeys::COINS) + ".";
  next.notification.callbackData = kCallbackData;
  pending_ = next;
  SavePending(pending_);
}

void LocalNotificationHandler::Update() {
  if (!pending_ || GetEngine().Wall().NowUnixSeconds() < pending_->dueUnixSeconds) return;
  const Pending due = *pending_;
  // Cleared and saved before firing, so neither the next update nor the next start shows it again.
  // The copy above keeps the content for Fire.
  pending_.reset();
  SavePending(std::nullopt);
  Fire(due);
}

}  // namespace ZelkUiFramework
