// The redirect of a retired build: when the remote configuration "gameredirectconfig_v2020" marks this
// build suspended and names a target application, the player is asked to install that one (forced: a
// dialog that cannot be closed; otherwise one with LATER). The store addresses are the skin's data
// (the desktop has no store of its own).
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace ZelkUiFramework {

class GameRedirectSystem : public ruvo::engine::Component {
 public:
  std::string _targetAppID;
  bool _forceupdate = false;
  bool _suspended = false;

  // While enabled it listens for the end of the backend's setup; a successful one runs Init.
  void OnEnable() override;
  void OnDisable() override;

  // Reads the redirect configuration the login brought and processes it.
  void Init();
  // Copies the "android" member's fields and shows the dialog they ask for. Empty or unparsable text,
  // a build not suspended or no (or no well-formed) target: nothing.
  void ProcessJson(const std::string& jsonText);
  // Opens the target's store page; the forced dialog stays up.
  void DownloadNow();
  // Closes the dismissable dialog's way: nothing more.
  void DownloadLater();

  // The store page of an application: the skin's apps section + "details?id=" + the id, encoded.
  static std::string StoreAppPageUrl(const std::string& appId);
  // Whether `appId` looks like a store application identifier (letters, digits, "." and "_"; at most 150
  // characters), so a remote text cannot steer the address elsewhere.
  static bool IsAppIdentifier(const std::string& appId);

 private:
  ruvo::engine::Subscription setupComplete_;
};

}  // namespace ZelkUiFramework
