// Achievements: the authored list (title, icon, steps, coin reward), the player's progress on each, and
// the one entry point through which the game reports progress (`IncrementAchievement`). The backend keeps
// the progress that counts and pays an achievement's coins itself, once, when it completes it
// (services/backend/achievement_operations.cpp); this handler sends each report there and takes the
// backend's answer, so the progress record ("achievements") it also keeps in the player data is the
// device's copy for the list, and the backend's own progress replaces it after every login.
// A component beside the BackendManager, which creates it (`BackendManager::achievements()`).
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace ZelkUiFramework {

enum class AchievementID {
  add1friend = 0,
  add10friends,
  add25friends,
  completelevel2,
  completelevel5,
  completelevel10,
  play1game,
  play25games,
  play50games,
  score2000xp,
  score5000xp,
  score10000xp,
  win1game,
  win5games,
  win10games,
  win20games,
};
const char* AchievementIDName(AchievementID id);

// An authored achievement (design data, not stored).
class Achievement {
 public:
  Achievement(std::string id, std::string title, int steps, int reward, std::string icon)
      : _achievementID(std::move(id)),
        _achievementTitle(std::move(title)),
        _stepsToComplete(steps),
        _completionReward(reward),
        _icon(std::move(icon)) {}
  const std::string& achievementID() const { return _achievementID; }
  const std::string& achievementTitle() const { return _achievementTitle; }
  int stepsToComplete() const { return _stepsToComplete; }
  int completionReward() const { return _completionReward; }
  const std::string& icon() const { return _icon; }  // a sprite name of the skin's sets

 private:
  std::string _achievementID, _achievementTitle;
  int _stepsToComplete = 1, _completionReward = 0;
  std::string _icon;
};

// The player's progress on one achievement.
class AchievementData {
 public:
  AchievementData() = default;
  AchievementData(std::string id, int completedSteps, int stepsToComplete)
      : _achievementID(std::move(id)), _completedSteps(completedSteps), _stepsToComplete(stepsToComplete) {}
  const std::string& achievementID() const { return _achievementID; }
  int completedSteps() const { return _completedSteps; }
  int stepsToComplete() const { return _stepsToComplete; }
  bool completed() const { return _completed; }
  // completedSteps ← min(stepsToComplete, completedSteps + count).
  void IncrementCompletedSteps(int count);
  // completed ← true; steps above stepsToComplete come down to it (fewer stay as they are).
  void MarkAchievementAsCompleted();

 private:
  friend class AchievementsHandler;
  std::string _achievementID;
  int _completedSteps = 0, _stepsToComplete = 1;
  bool _completed = false;
};

struct AchievementsData {
  std::vector<AchievementData> achievements;  // one per asset, in asset order
};

class AchievementsHandler : public ruvo::engine::Component {
 public:
  // An achievement was completed (the backend paid its reward); the toast listens.
  static inline ruvo::engine::Event<const Achievement&> onAchievementComplete;

  // The game's authored list.
  static std::vector<Achievement> DefaultAssets();
  // The player levelled up (the main menu and the table HUD report it): one step each on the three level
  // achievements, through the backend manager's handler (none: nothing).
  static void CountLevelUp();

  static constexpr float kCompletionNoticeSeconds = 3.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  const std::vector<Achievement>& achievementAssets() const { return _achievementAssets; }
  const AchievementsData& achievementsData() const { return _achievementsData; }
  const AchievementData* Find(const std::string& id) const;

  // The stored "achievements" record (empty, unparsable or an empty list: a fresh set, saved at once).
  // Records are matched to the assets by identifier; an asset without one gets a fresh record.
  void LoadAchievementsData(const std::string& json);
  void CreateNewAchievementsData();
  // Writes the "achievements" record (private) when this run's login succeeded.
  void SaveAchievementsData();
  // The stored form: {"achievements":[{"_achievementID":…,"_completedSteps":…,"_stepsToComplete":…,
  // "_completed":…},…]}, compact.
  std::string SerializedData() const;

  // A report of progress. Logged in: sent to the backend, whose answer sets the record (and, when it
  // completes the achievement, raises onAchievementComplete and credits the coins the backend paid). Not
  // logged in: the record counts the steps on this device only; nothing completes without the backend.
  void IncrementAchievement(AchievementID achievementName, int count);
  void IncrementAchievement(const std::string& achievementId, int count);
  // The backend's progress (`achievements/get`) replaces the records it names.
  void ApplyBackendProgress(const nlohmann::json& list);
  // Asks the backend for its progress (after a login, and when the achievements window opens); `done`
  // hears whether the backend answered (not called when no backend call could be made).
  void FetchBackendProgress(std::function<void(bool ok)> done = nullptr);

 private:
  AchievementData* FindRecord(const std::string& id);
  const Achievement* FindAsset(const std::string& id) const;
  void ApplyAnswer(const nlohmann::json& answer);

  std::vector<Achievement> _achievementAssets;
  AchievementsData _achievementsData;
  ruvo::engine::Subscription completionNotice_;
};

}  // namespace ZelkUiFramework

namespace ruvo {
using ZelkUiFramework::AchievementsHandler;
}
