// The free-coins notification on a headless engine with a fake wall clock and a recording sink: scheduled
// once per run a day ahead, shown when its time comes while the game runs, shown at the next start when the
// game was closed at that time, replaced when the game starts again before; and libnotify without a
// notification service, which gives up once and lets the game go on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "backend/local_notification_handler.h"
#include "cards/game.h"
#include "platform/engine/harness.h"
#include "ui/game_skins.h"

namespace ruvo {
namespace {

using namespace std::chrono_literals;

class RecordingSink : public notify::NotificationSink {
 public:
  bool Show(const notify::LocalNotification& n) override {
    shown.push_back(n);
    return true;
  }
  std::vector<notify::LocalNotification> shown;
};

class LocalNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = std::make_shared<RecordingSink>();
    LocalNotificationHandler::sink = sink_;
    wall_ = std::make_shared<engine::FakeWallClock>(std::chrono::system_clock::time_point(1797984000s));
    harness_.GetEngine().SetWallClock(wall_);
  }
  void TearDown() override {
    LocalNotificationHandler::sink = nullptr;
    Game::didInitializeNotification = false;
  }
  // A start of the game: a new run (its guard cleared) and a new handler on the same preferences.
  void StartRun() {
    Game::didInitializeNotification = false;
    if (auto* old = handler_.Get()) harness_.GetEngine().Destroy(&old->GetGameObject());
    auto* o = harness_.GetEngine().Scenes().PersistentScene().CreateObject("Notifications");
    handler_ = o->AddComponent<LocalNotificationHandler>()->HandleAs<LocalNotificationHandler>();
    harness_.Frames(2);
  }
  // The game closed: nothing runs until the next start.
  void Close() {
    if (auto* old = handler_.Get()) harness_.GetEngine().Destroy(&old->GetGameObject());
    harness_.Frames(1);
  }
  void Later(std::chrono::hours h) {
    wall_->Advance(h);
    harness_.Frames(2);
  }

  engine::Harness harness_;
  std::shared_ptr<engine::FakeWallClock> wall_;
  std::shared_ptr<RecordingSink> sink_;
  engine::Handle<LocalNotificationHandler> handler_;
};

TEST_F(LocalNotificationTest, ShownADayAfterTheStartWhileTheGameRuns) {
  StartRun();
  Later(23h);
  EXPECT_TRUE(sink_->shown.empty());
  Later(1h);
  ASSERT_EQ(sink_->shown.size(), 1u);
  const auto& n = sink_->shown[0];
  EXPECT_EQ(n.title, ZelkUiFramework::GameSkinData::gameSkin().currentGameData().gameTitle);
  EXPECT_NE(n.message.find(std::to_string(
                ZelkUiFramework::GameSkinData::gameSkin().currentGameData().localNotificationReward)),
            std::string::npos)
      << n.message;
  EXPECT_EQ(n.callbackData, "collectnotificationreward");
  // Once: later frames and a second handler start in the same run show nothing more.
  Later(48h);
  auto* again = harness_.GetEngine().Scenes().PersistentScene().CreateObject("Second");
  again->AddComponent<LocalNotificationHandler>();
  Later(48h);
  EXPECT_EQ(sink_->shown.size(), 1u);
}

TEST_F(LocalNotificationTest, ADueTimeWhileClosedIsShownAtTheNextStartAndAnEarlyStartReplacesIt) {
  StartRun();
  Close();
  Later(5h);
  StartRun();  // back before it was due: replaced by one a day after this start
  EXPECT_TRUE(sink_->shown.empty());
  Close();
  Later(20h);  // the first one's time, which no longer holds
  StartRun();
  EXPECT_TRUE(sink_->shown.empty());
  Close();
  Later(30h);  // the second run's was due while closed
  StartRun();
  ASSERT_EQ(sink_->shown.size(), 1u);
  Later(24h);  // and this run's own comes a day later
  EXPECT_EQ(sink_->shown.size(), 2u);
}

TEST(LibnotifySink, WithoutANotificationServiceItGivesUpOnceAndShowsNothing) {
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = old ? old : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ruvo-test-bus", 1);
  {
    notify::LibnotifySink sink("Ruvo test");
    EXPECT_FALSE(sink.Show({"Ruvo", "Free coins", "collectnotificationreward"}));
    EXPECT_TRUE(sink.unavailable());
    EXPECT_FALSE(sink.Show({"Ruvo", "Free coins", "collectnotificationreward"}));
  }
  if (old)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace ruvo
