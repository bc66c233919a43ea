// The local notification that promises free coins. Once per run it replaces the pending notification by one
// due `_hoursDelay` hours later. The desktop's notification service cannot hold a notification for later,
// so the pending one (its time and text) is kept in the preferences and shown by this handler: while the
// game runs, when its time comes; when the game was closed at that time, at the next start.
#pragma once

#include <memory>
#include <optional>

#include "platform/engine/component.h"
#include "platform/notify/notification_sink.h"

namespace ZelkUiFramework {

class LocalNotificationHandler : public ruvo::engine::Component {
 public:
  static constexpr const char* kPendingKey = "pendingLocalNotification";  // JSON, see the .cpp
  static constexpr const char* kCallbackData = "collectnotificationreward";

  int _hoursDelay = 24;

  // Where notifications are shown; the application installs libnotify's, tests a recording sink. None:
  // nothing is shown (the schedule is still kept).
  static inline std::shared_ptr<ruvo::notify::NotificationSink> sink;

  void Start() override;
  void Update() override;
  // A tap on a desktop notification does not start the game with its data, so there is nothing to collect;
  // kept for the main menu, which calls it when it appears.
  void CheckForNotificationTap() {}

 private:
  struct Pending {
    long long dueUnixSeconds = 0;
    ruvo::notify::LocalNotification notification;
  };
  std::optional<Pending> LoadPending();
  void SavePending(const std::optional<Pending>& pending);
  void Fire(const Pending& pending);

  std::optional<Pending> pending_;
};

}  // namespace ZelkUiFramework

namespace ruvo {
using ZelkUiFramework::LocalNotificationHandler;
}
