/*
 * Keeps the player's achievement records in step with the backend, which decides progress and
 * rewards. Fixed tables and the shared wire rules give the assets; the records are built from the
 * assets, either fresh or from saved JSON. An increment is sent to the backend, and its answer
 * updates the record, credits the coins, raises the completion event and triggers a save. Assets
 * must exist before records are created or loaded, because records without an asset are dropped.
 */
#include "backend/achievements_handler.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/backend_manager.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/sound_manager.h"
#include "common/toast.h"
#include "platform/engine/log.h"
#include "platform/wire/achievements.h"

namespace ZelkUiFramework {

namespace {

// The order matters twice: an AchievementID value is used as an index here, and kLooks is read at
// the same index. The strings are also the keys in saved data and backend requests, so changing
// one orphans its stored progress.
constexpr const char* kIds[] = {"add1friend",     "add10friends",    "add25friends", "completelevel2",
                                "completelevel5", "completelevel10", "play1game",    "play25games",
                                "play50games",    "score2000xp",     "score5000xp",  "score10000xp",
                                "win1game",       "win5games",       "win10games",   "win20games"};

// Titles and icons are ours; the steps and rewards are the backend's (platform/wire/achievements.h), so
// the list shows what the backend pays.
struct Look {
  const char* title;
  const char* icon;
};
constexpr Look kLooks[] = {
    {"First Friend", "achievement_friends"},
    {"Ten Friends", "achievement_friends"},
    {"Twenty-Five Friends", "achievement_friends"},
    {"Level 2", "achievement_level"},
    {"Level 5", "achievement_level"},
    {"Level 10", "achievement_level"},
    {"First Game", "achievement_play"},
    {"25 Games", "achievement_play"},
    {"50 Games", "achievement_play"},
    {"2000 XP", "achievement_xp"},
    {"5000 XP", "achievement_xp"},
    {"10000 XP", "achievement_xp"},
    {"First Win", "achievement_win"},
    {"5 Wins", "achievement_win"},
    {"10 Wins", "achievement_win"},
    {"20 Wins", "achievement_win"},
};

// Reads a count from untrusted JSON without throwing on a wrong type. -5 becomes 0 and 3000000000
// becomes 1000000000, which fits an int; a missing value, 2.5 or "7" gives the fallback.
int IntOf(const nlohmann::json& object, const char* name, int fallback) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return fallback;
  return static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), 0, 1'000'000'000));
}

}  // namespace

// A value outside the table gives an empty name, which matches none of the default records, so an
// increment with it does nothing.
const char* AchievementIDName(AchievementID id) {
  const auto index = static_cast<size_t>(id);
  return index < std::size(kIds) ? kIds[index] : "";
}

// Caps at the goal, so 9 of 10 plus 3 gives 10. Reaching the goal does not set the completed flag;
// that waits for the backend.
void AchievementData::IncrementCompletedSteps(int count) {
  _completedSteps = std::min(_stepsToComplete, _completedSteps + count);
}

// Only lowers a count that is too high: a record completed at 3 of 10 keeps showing 3.
void AchievementData::MarkAchievementAsCompleted() {
  _completed = true;
  if (_completedSteps > _stepsToComplete) _completedSteps = _stepsToComplete;
}

// An identifier with no wire rule still gets an asset, with one step and no reward.
std::vector<Achievement> AchievementsHandler::DefaultAssets() {
  std::vector<Achievement> assets;
  for (size_t i = 0; i < std::size(kIds); ++i) {
    const auto* rule = ruvo::wire::FindAchievement(kIds[i]);
    assets.emplace_back(kIds[i], kLooks[i].title, rule ? rule->stepsToComplete : 1, rule ? rule->reward : 0,
                        kLooks[i].icon);
  }
  return assets;
}

// Reports one step to all three level achievements, whatever the new level is. Completed ones are
// skipped in IncrementAchievement, and the backend measures the others against the player's
// record.
void AchievementsHandler::CountLevelUp() {
  auto* backend = BackendManager::instance();
  AchievementsHandler* handler = backend ? backend->achievements() : nullptr;
  if (!handler) return;
  for (AchievementID id :
       {AchievementID::completelevel2, AchievementID::completelevel5, AchievementID::completelevel10})
    handler->IncrementAchievement(id, 1);
}

void AchievementsHandler::Awake() {
  // Assets that are already set are kept; the defaults only fill an empty list.
  if (_achievementAssets.empty()) _achievementAssets = DefaultAssets();
}

void AchievementsHandler::OnEnable() {
  // The completion notice: the unlocked text with the title, over whatever scene is showing, and the
  // level-win sound.
  completionNotice_ = onAchievementComplete.Subscribe([](const Achievement& achievement) {
    ruvo::ShowToastMessage(
        ruvo::Game::GetLocTxt(LKeys::ACHIEVEMENTUNLOCKED) + " " + achievement.achievementTitle(),
        kCompletionNoticeSeconds);
    if (auto* sound = ruvo::SoundManager::instance()) sound->PlayOneShot(ruvo::AudioClips::LevelWin);
  });
}

void AchievementsHandler::OnDisable() {
  // Ends the subscription made in OnEnable, so a disabled handler shows no notice.
  completionNotice_.Reset();
}

void AchievementsHandler::OnApplicationPause(bool paused) {
  if (paused) SaveAchievementsData();
}

const Achievement* AchievementsHandler::FindAsset(const std::string& id) const {
  for (const auto& asset : _achievementAssets) {
    if (asset.achievementID() == id) return &asset;
  }
  return nullptr;
}

// The pointer refers into the record vector, so it must not be kept across a load or a reset,
// which replace the elements.
AchievementData* AchievementsHandler::FindRecord(const std::string& id) {
  for (auto& record : _achievementsData.achievements) {
    if (record.achievementID() == id) return &record;
  }
  return nullptr;
}

const AchievementData* AchievementsHandler::Find(const std::string& id) const {
  // The cast only shares the search; FindRecord changes nothing and the result is const again.
  return const_cast<AchievementsHandler*>(this)->FindRecord(id);
}

// Starts every asset at zero steps and, when logged in, also uploads that list.
void AchievementsHandler::CreateNewAchievementsData() {
  _achievementsData.achievements.clear();
  for (const auto& asset : _achievementAssets)
    _achievementsData.achievements.emplace_back(asset.achievementID(), 0, asset.stepsToComplete());
  SaveAchievementsData();
}

void AchievementsHandler::LoadAchievementsData(const std::string& json) {
  // With exceptions off, malformed text gives a discarded value that is not an object, so it takes
  // the same path as an empty list: fresh records.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  const auto list = parsed.is_object() ? parsed.find("achievements") : parsed.end();
  if (!parsed.is_object() || list == parsed.end() || !list->is_array() || list->empty())
    return CreateNewAchievementsData();
  // Matched by identifier rather than by position, so a list that gained or lost achievements between
  // versions keeps each one's progress; the steps to complete are the current asset's.
  AchievementsData loaded;
  // Walks the assets, not the stored list, so a new achievement starts at zero and a stored one
  // without an asset is left out.
  for (const auto& asset : _achievementAssets) {
    AchievementData record(asset.achievementID(), 0, asset.stepsToComplete());
    for (const auto& stored : *list) {
      if (!stored.is_object() || stored.value("_achievementID", std::string()) != asset.achievementID())
        continue;
      // If the goal has shrunk since the save, the count is capped: 25 stored against 10 steps
      // loads as 10.
      record._completedSteps = std::min(IntOf(stored, "_completedSteps", 0), asset.stepsToComplete());
      const auto completed = stored.find("_completed");
      record._completed = completed != stored.end() && completed->is_boolean() && completed->get<bool>();
      // The first entry with this identifier wins; later duplicates are ignored.
      break;
    }
    loaded.achievements.push_back(std::move(record));
  }
  _achievementsData = std::move(loaded);
}

std::string AchievementsHandler::SerializedData() const {
  // The ordered type writes the keys in the order they are set here. LoadAchievementsData reads
  // the same names back, except the steps to complete, which it takes from the asset.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& record : _achievementsData.achievements) {
    nlohmann::ordered_json item;
    item["_achievementID"] = record.achievementID();
    item["_completedSteps"] = record.completedSteps();
    item["_stepsToComplete"] = record.stepsToComplete();
    item["_completed"] = record.completed();
    list.push_back(std::move(item));
  }
  nlohmann::ordered_json root;
  root["achievements"] = std::move(list);
  return root.dump();
}

void AchievementsHandler::SaveAchievementsData() {
  auto* backend = BackendManager::instance();
  // Without a login the save is skipped and not queued; the records stay in memory until a later
  // save.
  if (!backend || !backend->loggedInToCurrentSession) return;
  const std::string text = SerializedData();
  if (!text.empty()) backend->UpdateUserData(ruvo::Game::PTD_ACHIEVEMENTS, text, true);
}

void AchievementsHandler::IncrementAchievement(AchievementID achievementName, int count) {
  IncrementAchievement(AchievementIDName(achievementName), count);
}

// When the backend can be called, the local record stays unchanged until the answer arrives.
// Otherwise the steps are counted in memory only, with no completion, reward or save, and a later
// answer may replace that count.
void AchievementsHandler::IncrementAchievement(const std::string& achievementId, int count) {
  AchievementData* record = FindRecord(achievementId);
  if (!record || record->completed() || count <= 0) return;
  auto* backend = BackendManager::instance();
  if (!backend || !backend->CanCallBackend()) {
    record->IncrementCompletedSteps(count);
    return;
  }
  // A count above the goal adds nothing, so 50 for a 10-step achievement is sent as 10.
  const nlohmann::json body{{"achievementId", achievementId},
                            {"count", std::min(count, record->stepsToComplete())}};
  // The backend measures the step against the record the game wrote just before reporting it (the XP of
  // a level-up, say): the step waits for that write's answer.
  std::string afterRecord;
  if (const auto* rule = ruvo::wire::FindAchievement(achievementId)) {
    switch (rule->measure) {
      case ruvo::wire::AchievementMeasure::kFriends:
        break;
      case ruvo::wire::AchievementMeasure::kLevel:
      case ruvo::wire::AchievementMeasure::kExperience:
        afterRecord = "playerXP";
        break;
      case ruvo::wire::AchievementMeasure::kGamesPlayed:
        afterRecord = "gamesPlayed";
        break;
      case ruvo::wire::AchievementMeasure::kGamesWon:
        afterRecord = "gamesWon";
        break;
    }
  }
  backend->CallBackend(
      "achievements/increment", body,
      [self = HandleAs<AchievementsHandler>(), achievementId](const ruvo::backendsvc::BackendResult& r) {
        // The answer can arrive after this component is gone; the handle then tests false and the
        // answer is dropped.
        if (!self) return;
        if (!r.ok) {
          ruvo::engine::log::Warn("achievements: {} not advanced ({})", achievementId, r.error.errorMessage);
          return;
        }
        // Applied before saving, so the uploaded list holds the new progress.
        self->ApplyAnswer(r.data);
        self->SaveAchievementsData();
      },
      afterRecord);
}

// Takes over the backend's count, or keeps the current one if the answer has none. The earlier
// completed state is read first, so a second answer for a finished achievement neither credits
// coins nor raises the event again. An answer that is not completed never clears the flag.
void AchievementsHandler::ApplyAnswer(const nlohmann::json& answer) {
  if (!answer.is_object()) return;
  AchievementData* record = FindRecord(answer.value("achievementId", std::string()));
  if (!record) return;
  const bool wasCompleted = record->completed();
  record->_completedSteps =
      std::min(IntOf(answer, "completedSteps", record->completedSteps()), record->stepsToComplete());
  const auto completed = answer.find("completed");
  if (completed == answer.end() || !completed->is_boolean() || !completed->get<bool>() || wasCompleted)
    return;
  record->MarkAchievementAsCompleted();
  // The backend paid the reward in the transaction that completed the achievement; the run's balance
  // shows it without asking for it again.
  if (const int paid = IntOf(answer, "rewardPaid", 0); paid > 0)
    ruvo::PlayerProfile::AddCoinsPaidByBackend(paid);
  if (const Achievement* asset = FindAsset(record->achievementID())) onAchievementComplete.Raise(*asset);
}

// Overwrites both count and flag from the backend's list, unlike ApplyAnswer, and does so
// silently: achievements finished earlier bring no notice and no coins. Records that the list does
// not mention stay as they are.
void AchievementsHandler::ApplyBackendProgress(const nlohmann::json& list) {
  if (!list.is_array()) return;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    AchievementData* record = FindRecord(item.value("achievementId", std::string()));
    if (!record) continue;
    record->_completedSteps = std::min(IntOf(item, "completedSteps", 0), record->stepsToComplete());
    const auto completed = item.find("completed");
    record->_completed = completed != item.end() && completed->is_boolean() && completed->get<bool>();
  }
}

// The callback runs only when an answer arrives while this handler still exists; if the backend
// cannot be called, it is not run at all.
void AchievementsHandler::FetchBackendProgress(std::function<void(bool ok)> done) {
  auto* backend = BackendManager::instance();
  if (!backend || !backend->CanCallBackend()) return;
  backend->CallBackend("achievements/get", nlohmann::json::object(),
                       [self = HandleAs<AchievementsHandler>(),
                        done = std::move(done)](const ruvo::backendsvc::BackendResult& r) {
                         if (!self) return;
                         if (r.ok) {
                           if (auto it = r.data.find("achievements"); it != r.data.end())
                             self->ApplyBackendProgress(*it);
                         }
                         // Runs after the progress is applied, so the callback sees the new
                         // records. The flag tells whether the call succeeded, not whether the
                         // answer held a list.
                         if (done) done(r.ok);
                       });
}

}  // namespace ZelkUiFramework
