/*
 * Shows desktop notifications through libnotify, which the first Show() starts and the destructor
 * shuts down only if that start worked; the first failure of either step turns the sink off for
 * good.
 */
#include <libnotify/notify.h>

#include "platform/engine/log.h"
#include "platform/notify/notification_sink.h"

namespace ruvo::notify {

LibnotifySink::~LibnotifySink() {
  if (initialised_) notify_uninit();
}

void LibnotifySink::GiveUp(const std::string& why) {
  unavailable_ = true;
  engine::log::Warn("local notifications are off: {}", why);
}

bool LibnotifySink::Show(const LocalNotification& n) {
  if (unavailable_) return false;
  if (!initialised_) {
    if (!notify_init(applicationName_.c_str())) {
      GiveUp("libnotify could not start");
      return false;
    }
    initialised_ = true;
  }
  NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.message.c_str(), nullptr);
  notify_notification_set_urgency(shown, NOTIFY_URGENCY_CRITICAL);
  GError* error = nullptr;
  const bool ok = notify_notification_show(shown, &error);
  // A failed show may leave error null, hence the fallback text.
  if (!ok) GiveUp(error && error->message ? error->message : "no notification service");
  if (error) g_error_free(error);
  g_object_unref(G_OBJECT(shown));
  return ok;
}

}  // namespace ruvo::notify
