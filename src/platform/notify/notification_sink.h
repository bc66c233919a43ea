// Where the game's local notifications are shown: the desktop's notification service through libnotify in
// the application, a recording sink in tests. The service only shows a notification now; waiting for its
// time is the handler's (backend/local_notification_handler.h).
#pragma once

#include <string>

namespace ruvo::notify {

struct LocalNotification {
  std::string title, message;
  std::string callbackData;  // what a tap on it would hand back to the game
};

class NotificationSink {
 public:
  virtual ~NotificationSink() = default;
  // Shows it now; false when it could not be shown (no notification service).
  virtual bool Show(const LocalNotification& notification) = 0;
};

// libnotify. Where no notification service runs it says so once in the log and shows nothing after, so the
// game goes on without notifications.
class LibnotifySink : public NotificationSink {
 public:
  explicit LibnotifySink(std::string applicationName) : applicationName_(std::move(applicationName)) {}
  ~LibnotifySink() override;
  bool Show(const LocalNotification& notification) override;
  bool unavailable() const { return unavailable_; }

 private:
  void GiveUp(const std::string& why);

  std::string applicationName_;
  bool initialised_ = false, unavailable_ = false;
};

}  // namespace ruvo::notify
