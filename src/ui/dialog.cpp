/*
 * Shows and hides three panels, the dialog, the loading screen and the toast, by fading their
 * canvas groups. Each panel has its own tween slot, and FadeGroup does the work for all of them. A
 * dialog goes through PrepareDialog and FadeDialogIn, then leaves through a button or close method
 * that moves the callback out, fades and ends in ForceHideDialog. Delayed steps hold a handle to
 * the Dialog and test it, because the object may be destroyed before they run.
 */
#include "ui/dialog.h"

#include "cards/game.h"
#include "common/toast.h"
#include "platform/engine/engine.h"
#include "ui/style_library.h"
#include "ui/ui_hooks.h"

using ruvo::engine::Ease;
namespace tween = ruvo::engine::tween;

namespace {

// Upper case for the Latin letters of our six languages (ASCII and the Latin-1 supplement).
std::string UpperCase(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = s[i];
    if (c >= 'a' && c <= 'z') {
      out += char(c - 32);
    } else if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char n = s[i + 1];
      out += char(c);
      // In UTF-8 these letters are 0xC3 plus a second byte, with capitals 0x20 lower: é (C3 A9)
      // becomes É (C3 89). B7 is the division sign, and ÿ (BF) has its capital outside this block,
      // so both stay as they are, as does ß (9F).
      out += char(n >= 0xA0 && n <= 0xBE && n != 0xB7 ? n - 0x20 : n);
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

void SetActive(const ruvo::engine::Handle<ruvo::engine::GameObject>& o, bool active) {
  if (auto* p = o.Get()) p->SetActive(active);
}
template <class C>
void SetActive(const ruvo::engine::Handle<C>& c, bool active) {
  if (auto* p = c.Get()) p->GetGameObject().SetActive(active);
}

}  // namespace

bool Dialog::DesktopSkin() {
  return ruvo::Game::currentSkinIndex() == 10;
}

void Dialog::Awake() {
  auto self = HandleAs<Dialog>();
  back_ = GetEngine().GetInput().onBack.Subscribe([self] {
    if (self && self->_showingLoading && self->canCancelLoadingScreen) self->CancelLoadingScreen();
  });
}

// Killing the slot first keeps two fades from writing the same alpha. Without a group there is
// nothing to animate, so onStart and onEnd run immediately, in that order, and callers that rely
// on them to show or hide a panel still work.
void Dialog::FadeGroup(ruvo::canvas::CanvasGroup* group, float from, float to, Ease ease,
                       ruvo::engine::TweenHandle& slot, std::function<void()> onStart,
                       std::function<void()> onEnd) {
  slot.Kill();
  if (!group) {
    if (onStart) onStart();
    if (onEnd) onEnd();
    return;
  }
  group->alpha = from;
  auto g = group->HandleAs<ruvo::canvas::CanvasGroup>();
  slot = tween::Float(*this, from, to, TWEENSPEED, [g](float a) {
           if (g) g->alpha = a;
         }).SetEase(ease);
  if (onStart) slot.OnStart(std::move(onStart));
  if (onEnd) slot.OnComplete(std::move(onEnd));
}

// Drops the stored callback without calling it. A method that still needs the answer must move the
// callback out before coming here, as PrepareDialog and OnOkButton do.
void Dialog::ForceHideDialog() {
  _showingDialog = false;
  _showingLoading = false;
  callback = nullptr;
  dialogFade_.Kill();
  loadingFade_.Kill();
  SetActive(dialogPanel, false);
  SetActive(okButton, false);
  SetActive(yesButton, false);
  SetActive(noButton, false);
  SetActive(loadingScreen, false);
  ZelkUiFramework::UIHooks::HideNativeAd();
}

void Dialog::PrepareDialog(const std::string& titleText, const std::string& bodyText, bool keep) {
  // The caller stored the callback for the new dialog before Show, and the reset below would erase
  // it, so it is set aside and put back.
  Callback stored = std::move(callback);
  ForceHideDialog();
  callback = std::move(stored);
  _keepDialog = keep;
  _showingDialog = true;
  if (yesDestructive_) {
    yesDestructive_ = false;
    if (auto* b = yesButton.Get()) b->SwapStyle(ZelkUiFramework::StyleLibrary::Current().Button("Primary"));
  }
  if (auto* t = title.Get()) t->SetText(UpperCase(titleText));
  if (auto* b = body.Get()) b->SetText(bodyText);
  SetActive(cancelButton, false);
}

void Dialog::FadeDialogIn() {
  auto self = HandleAs<Dialog>();
  FadeGroup(
      dialogScreenCanvasGroup.Get(), 0, 1, Ease::CircOut, dialogFade_,
      [self] {
        // Runs when the fade starts. The desktop skin puts the panel straight at its resting
        // place; otherwise it starts 1000 higher and the clip brings it in.
        if (!self) return;
        SetActive(self->dialogPanel, true);
        auto* rect = self->dialogPanelAnimatorRect.Get();
        if (DesktopSkin()) {
          if (rect) rect->GetTransform().SetAnchoredPosition({0, 0});
        } else if (auto* anim = self->dialogPanelAnimator.Get()) {
          if (rect) rect->GetTransform().SetAnchoredPosition({0, 1000});
          anim->Play("DialogPanelAnimation");
        }
      },
      nullptr);
}

void Dialog::Show(const std::string& titleText, const std::string& bodyText, const std::string& ok,
                  bool autoClose, bool keep) {
  PrepareDialog(titleText, bodyText, keep);
  skipCallbackDelay = false;
  if (auto* t = okButtonText.Get()) t->SetText(ok);
  SetActive(okButton, !autoClose);
  FadeDialogIn();
}

void Dialog::Show(const std::string& titleText, const std::string& bodyText, const std::string& yes,
                  const std::string& no, bool showCancelButton, bool skipDelay, bool keep) {
  PrepareDialog(titleText, bodyText, keep);
  if (auto* t = yesButtonText.Get()) t->SetText(yes);
  if (auto* t = noButtonText.Get()) t->SetText(no);
  SetActive(yesButton, true);
  SetActive(noButton, true);
  SetActive(cancelButton, showCancelButton);
  skipCallbackDelay = skipDelay;
  FadeDialogIn();
}

void Dialog::MarkYesDestructive() {
  // Works only after Show, because PrepareDialog clears the mark and restores the primary style.
  if (!_showingDialog || yesDestructive_) return;
  yesDestructive_ = true;
  if (auto* b = yesButton.Get()) b->SwapStyle(ZelkUiFramework::StyleLibrary::Current().Button("Danger"));
}

void Dialog::FadeDialogOut(std::function<void()> atEnd) {
  if (!DesktopSkin())
    if (auto* anim = dialogPanelAnimator.Get()) anim->Play("DialogPanelAnimationExit");
  FadeGroup(dialogScreenCanvasGroup.Get(), 1, 0, Ease::CircIn, dialogFade_, nullptr, std::move(atEnd));
}

void Dialog::CallOnce(bool yes, bool didCancel) {
  Callback cb = std::move(callback);
  callback = nullptr;
  if (cb) cb(yes, didCancel);
}

void Dialog::OnOkButton() {
  if (!_showingDialog) return;
  // A kept dialog reports the press and stays open with its callback in place, so it can report
  // again.
  if (_keepDialog) {
    if (callback) callback(true, false);
    return;
  }
  ZelkUiFramework::UIHooks::PlaySlide();
  if (skipCallbackDelay) {
    // Hidden at once, so a dialog opened by the callback is not faded out by this one.
    Callback cb = std::move(callback);
    ForceHideDialog();
    if (cb) cb(true, false);
    return;
  }
  auto self = HandleAs<Dialog>();
  Callback cb = std::move(callback);
  callback = nullptr;
  _showingDialog = true;  // until the fade ends
  // The answer is delivered after the fade and after the reset, so a dialog the callback opens is
  // not wiped by this one's cleanup.
  FadeDialogOut([self, cb] {
    if (self) self->ForceHideDialog();
    if (cb) cb(true, false);
  });
}

void Dialog::OnNoButton() {
  if (!_showingDialog) return;
  if (_keepDialog) {
    if (callback) callback(false, false);
    return;
  }
  ZelkUiFramework::UIHooks::PlaySlide();
  // skipCallbackDelay is not consulted here: a no waits for the fade even where a yes would answer
  // at once.
  auto self = HandleAs<Dialog>();
  Callback cb = std::move(callback);
  callback = nullptr;
  FadeDialogOut([self, cb] {
    if (self) self->ForceHideDialog();
    if (cb) cb(false, false);
  });
}

void Dialog::CloseWithCancel(bool force) {
  // A kept dialog cannot be cancelled this way; CloseSilently has no such check and closes it too.
  if (!_showingDialog || _keepDialog) return;
  Callback cb = std::move(callback);
  callback = nullptr;
  if (force) {
    ForceHideDialog();
  } else {
    auto self = HandleAs<Dialog>();
    FadeDialogOut([self] {
      if (self) self->ForceHideDialog();
    });
  }
  if (cb) cb(false, true);
}

void Dialog::CloseSilently() {
  if (!_showingDialog) return;
  callback = nullptr;
  auto self = HandleAs<Dialog>();
  FadeDialogOut([self] {
    if (self) self->ForceHideDialog();
  });
}

void Dialog::ShowLoadingScreen(const std::string& status, bool canCancel,
                               std::function<void()> cancelCallback, bool hideLoadingWheel) {
  // A repeated call changes only the status line. The cancel permission and callback of the first
  // call stay in force.
  if (_showingLoading) {
    if (auto* t = loadingText.Get()) t->SetText(status);
    return;
  }
  ForceHideDialog();
  _showingLoading = true;
  canCancelLoadingScreen = canCancel;
  cancelLoadingScreenCallback = std::move(cancelCallback);
  SetActive(loadingWheel, !hideLoadingWheel);
  // Hidden even when cancelling is allowed; the back key subscribed in Awake is the way to cancel.
  SetActive(cancelLoadingButton, false);
  if (auto* t = loadingText.Get()) t->SetText(status);
  auto self = HandleAs<Dialog>();
  FadeGroup(
      loadingScreenCanvasGroup.Get(), 0, 1, Ease::CircOut, loadingFade_,
      [self] {
        if (!self) return;
        SetActive(self->loadingScreen, true);
        if (auto* w = self->loadingWheelAnimator.Get()) w->Play("LoadingWheel");
      },
      nullptr);
}

void Dialog::HideLoadingScreen() {
  ZelkUiFramework::UIHooks::HideNativeAd();
  // The flags drop before the fade ends, so a ShowLoadingScreen during the fade starts afresh
  // instead of only changing the text.
  _showingLoading = false;
  _showingDialog = false;
  auto self = HandleAs<Dialog>();
  FadeGroup(loadingScreenCanvasGroup.Get(), 1, 0, Ease::CircIn, loadingFade_, nullptr, [self] {
    if (self) SetActive(self->loadingScreen, false);
  });
}

void Dialog::CancelLoadingScreen() {
  if (!_showingLoading || !canCancelLoadingScreen) return;
  HideLoadingScreen();
  auto cb = std::move(cancelLoadingScreenCallback);
  cancelLoadingScreenCallback = nullptr;
  // Delayed by the length of the fade, so the callback runs about when the screen has gone.
  if (cb) InvokeDelayed(std::move(cb), TWEENSPEED);
}

bool Dialog::ToastShowing() const {
  return toastScreen && toastScreen->ActiveSelf();
}

void Dialog::HideToastIfShowing(const std::string& message) {
  auto* t = toastText.Get();
  // The label holds the formatted message, so the argument is formatted too before comparing. A
  // newer toast with other text is left alone.
  if (!ToastShowing() || !t || t->GetText() != ruvo::FormatToastMessage(message)) return;
  CancelInvoke("HideToast");
  auto self = HandleAs<Dialog>();
  // Starts from the current alpha: a toast caught at 0.4 while appearing fades from 0.4 without a
  // jump to full.
  FadeGroup(toastScreenCanvasGroup.Get(), toastScreenCanvasGroup ? toastScreenCanvasGroup->alpha : 1, 0,
            Ease::CircIn, toastFade_, nullptr, [self] {
              if (self) SetActive(self->toastScreen, false);
            });
}

void Dialog::ShowToastMessage(const std::string& message, float showDuration) {
  ZelkUiFramework::UIHooks::PlaySlide();
  if (auto* t = toastText.Get()) t->SetText(ruvo::FormatToastMessage(message));
  auto self = HandleAs<Dialog>();
  FadeGroup(
      toastScreenCanvasGroup.Get(), 0, 1, Ease::CircOut, toastFade_,
      [self] {
        if (self) SetActive(self->toastScreen, true);
      },
      nullptr);
  // Stops the previous toast's timer from cutting this one short. The duration includes the fade
  // in: with 2 seconds, the toast is full from 0.5 to 2 and gone at 2.5.
  CancelInvoke("HideToast");
  Invoke("HideToast", showDuration, [self] {
    if (!self) return;
    self->FadeGroup(self->toastScreenCanvasGroup.Get(), 1, 0, Ease::CircIn, self->toastFade_, nullptr,
                    [self] {
                      if (self) SetActive(self->toastScreen, false);
                    });
  });
}
