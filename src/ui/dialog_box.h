// The one entry point for dialogs, the loading screen and toasts. The first DialogBox to wake becomes the
// instance; it creates the message layer from its template the first time it is needed.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "ui/dialog.h"

class DialogBox : public ruvo::engine::Component {
 public:
  static inline ruvo::engine::Handle<DialogBox> mInst;
  // Raised with the title and body of every dialog that is shown (scripts that drive the window follow
  // it through the client's --trace).
  static inline ruvo::engine::Event<const std::string&, const std::string&> onShown;
  std::function<Dialog*(ruvo::engine::GameObject&)> messageBoxTemplate = BuildDialogLayer;
  ruvo::engine::Handle<ruvo::engine::GameObject> mChild;
  ruvo::engine::Handle<Dialog> mBox;

  // The layer, built on first use.
  Dialog* messageBox();

  static void Show(const std::string& title, const std::string& body, const std::string& ok,
                   Dialog::Callback callback, bool autoClose = false, bool keepDialog = false);
  static void Show(const std::string& title, const std::string& body, const std::string& yes,
                   const std::string& no, Dialog::Callback callback, bool showCancelButton = false,
                   bool skipCallbackDelay = false, bool keepDialog = false);
  static void ShowLoadingScreen(const std::string& status, bool canCancel = false,
                                std::function<void()> cancelCallback = nullptr,
                                bool hideLoadingWheel = false);
  static void HideLoadingScreen();
  static void ShowToastMessage(const std::string& message, float showDuration = 2);
  static void CloseDialogWithCancelCallback();
  static void ForceCloseDialogWithCancelCallback();
  // The dialog just shown asks to destroy something on yes (Dialog::MarkYesDestructive).
  static void MarkYesDestructive();
  static bool showingDialog();
  static bool showingLoadingScreen();

  void Awake() override;
  void OnDestroy() override;

 private:
  static Dialog* Box();
  unsigned autoCloseSerial_ = 0;
};
