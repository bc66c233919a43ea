// The message layer: a modal dialog with one button (OK) or two (yes / no) and a result callback, a
// full-screen loading screen with a status line that the back key may cancel, and a short toast. The
// three parts are independent, except that a dialog hides the loading screen and the loading screen
// hides a dialog, at once and without callbacks. Dialogs are not queued: DialogBox drops a request while
// one shows.
#pragma once

#include <functional>
#include <string>

#include "platform/canvas/canvas.h"
#include "platform/canvas/clip_player.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/tween.h"
#include "ui/ui_button.h"

class Dialog : public ruvo::engine::Component {
 public:
  // (yes, didCancel): yes for the OK or yes button; didCancel only for a close as cancelled.
  using Callback = std::function<void(bool yes, bool didCancel)>;
  static constexpr float TWEENSPEED = 0.5f;

  Callback callback;
  ruvo::engine::Handle<ruvo::canvas::Text> title, body;
  ruvo::engine::Handle<ZelkUiFramework::UIButton> okButton, yesButton, noButton;
  ruvo::engine::Handle<ruvo::canvas::Text> okButtonText, yesButtonText, noButtonText;
  ruvo::engine::Handle<ruvo::engine::GameObject> loadingScreen, toastScreen;
  ruvo::engine::Handle<ruvo::canvas::Text> loadingText, toastText;
  ruvo::engine::Handle<ruvo::engine::GameObject> dialogPanel;
  ruvo::engine::Handle<ruvo::engine::GameObject> cancelButton;
  ruvo::engine::Handle<ruvo::canvas::CanvasGroup> loadingScreenCanvasGroup, dialogScreenCanvasGroup,
      toastScreenCanvasGroup;
  ruvo::engine::Handle<ruvo::canvas::ClipPlayer> dialogPanelAnimator;
  ruvo::engine::Handle<ruvo::canvas::ClipPlayer> loadingWheelAnimator;
  ruvo::engine::Handle<ruvo::engine::GameObject> loadingWheel;
  ruvo::engine::Handle<ZelkUiFramework::UIButton> cancelLoadingButton;
  bool _showingDialog = false, skipCallbackDelay = false, _showingLoading = false,
       canCancelLoadingScreen = false;
  std::function<void()> cancelLoadingScreenCallback;
  ruvo::engine::Handle<ruvo::engine::GameObject> dialogPanelAnimatorRect;
  bool _keepDialog = false;
  bool yesDestructive_ = false;

  // The showing two-button dialog's yes button destroys something (quitting): it is drawn as a warning
  // and the keyboard's Enter answers no until another button is chosen. Every new dialog clears it.
  void MarkYesDestructive();
  bool yesDestructive() const { return yesDestructive_; }

  bool showingDialogScreen() const { return _showingDialog; }
  bool showingLoadingScreen() const { return _showingLoading; }
  bool keepDialog() const { return _keepDialog; }

  // The caller (DialogBox) has stored the callback; this shows the panel.
  void Show(const std::string& titleText, const std::string& bodyText, const std::string& ok, bool autoClose,
            bool keepDialog);
  void Show(const std::string& titleText, const std::string& bodyText, const std::string& yes,
            const std::string& no, bool showCancelButton, bool skipDelay, bool keepDialog);
  void OnOkButton();
  void OnYesButton() { OnOkButton(); }
  void OnNoButton();
  // Closes as cancelled: callback(false, true) at once; with force the panel goes without the fade.
  void CloseWithCancel(bool force);
  // Fades the dialog out without calling anyone (the automatic close of a one-button dialog).
  void CloseSilently();
  void ForceHideDialog();

  void ShowLoadingScreen(const std::string& status, bool canCancel, std::function<void()> cancelCallback,
                         bool hideLoadingWheel);
  void HideLoadingScreen();
  void CancelLoadingScreen();

  void ShowToastMessage(const std::string& message, float showDuration);
  bool ToastShowing() const;
  // Fades the toast out now if it still shows `message`.
  void HideToastIfShowing(const std::string& message);

  void Awake() override;

 private:
  void FadeDialogOut(std::function<void()> atEnd);
  void FadeGroup(ruvo::canvas::CanvasGroup* group, float from, float to, ruvo::engine::Ease ease,
                 ruvo::engine::TweenHandle& slot, std::function<void()> onStart, std::function<void()> onEnd);
  void PrepareDialog(const std::string& titleText, const std::string& bodyText, bool keep);
  void FadeDialogIn();
  void CallOnce(bool yes, bool didCancel);
  static bool DesktopSkin();
  ruvo::engine::TweenHandle dialogFade_, loadingFade_, toastFade_;
  ruvo::engine::Subscription back_;
};

// Builds the message layer under `parent` (its own canvas above every scene) and returns its Dialog.
Dialog* BuildDialogLayer(ruvo::engine::GameObject& parent);
