/*
 * Passes static calls for dialogs, the loading screen and toasts on to one Dialog, found through
 * mInst. Box() has the instance build that layer when mBox is empty, while the state queries and
 * MarkYesDestructive read mBox as it is. A dialog request that arrives while another dialog is up
 * is dropped, not queued. Awake also points the ruvo::Toasts sinks here, and OnDestroy of the
 * current instance clears them.
 */
#include "ui/dialog_box.h"

#include "common/toast.h"
#include "platform/canvas/canvas.h"
#include "platform/engine/object.h"
#include "ui/ui_hooks.h"

void DialogBox::Awake() {
  if (!mInst) mInst = HandleAs<DialogBox>();
  auto& o = GetGameObject();
  // The layer draws above every scene's interface.
  if (!o.Parent() && !o.GetComponent<ruvo::canvas::Canvas>())
    o.AddComponent<ruvo::canvas::Canvas>()->sortOrder = 1000;
  // The sinks capture nothing and go through the static calls, so a second DialogBox that sets
  // them again changes nothing.
  ruvo::Toasts::sink = [](const std::string& message, float duration) {
    ShowToastMessage(message, duration);
  };
  ruvo::Toasts::hideSink = [](const std::string& message) {
    if (Dialog* box = Box()) box->HideToastIfShowing(message);
  };
}

void DialogBox::OnDestroy() {
  // Another DialogBox being destroyed must not cut the toasts off from the instance still in use.
  if (mInst.Peek() == this) {
    mInst = {};
    ruvo::Toasts::sink = nullptr;
    ruvo::Toasts::hideSink = nullptr;
  }
}

// A template that returns null leaves mBox empty, so the next call tries again.
Dialog* DialogBox::messageBox() {
  if (!mBox && messageBoxTemplate) {
    Dialog* d = messageBoxTemplate(GetGameObject());
    if (d) {
      mBox = d->HandleAs<Dialog>();
      mChild = d->GetGameObject().GetHandle();
    }
  }
  return mBox.Get();
}

Dialog* DialogBox::Box() {
  return mInst ? mInst->messageBox() : nullptr;
}

void DialogBox::Show(const std::string& title, const std::string& body, const std::string& ok,
                     Dialog::Callback callback, bool autoClose, bool keepDialog) {
  Dialog* box = Box();
  ZelkUiFramework::UIHooks::PlaySlide();
  if (!box || box->showingDialogScreen()) return;  // dropped: no callback, ever
  // Set only after the check above, so the dialog already on screen keeps its own callback.
  box->callback = std::move(callback);
  box->Show(title, body, ok, autoClose, keepDialog);
  onShown.Raise(title, body);
  if (autoClose) {
    // The silent close belongs to this dialog only: a later dialog is not closed by it.
    DialogBox& inst = *mInst;
    // The timer closes the dialog only if the serial is unchanged. If dialog A takes serial 1 and
    // auto-closing dialog B takes serial 2 at 1.5 s, A's timer at 2 s finds 2 and does nothing;
    // B's own timer closes B at 3.5 s.
    const unsigned serial = ++inst.autoCloseSerial_;
    auto handle = box->HandleAs<Dialog>();
    auto self = inst.HandleAs<DialogBox>();
    inst.InvokeDelayed(
        [self, handle, serial] {
          if (self && handle && self->autoCloseSerial_ == serial) handle->CloseSilently();
        },
        2.0);
  }
}

void DialogBox::Show(const std::string& title, const std::string& body, const std::string& yes,
                     const std::string& no, Dialog::Callback callback, bool showCancelButton,
                     bool skipCallbackDelay, bool keepDialog) {
  Dialog* box = Box();
  if (!box) return;
  // This comes before the check for an open dialog, so the loading screen goes even when the
  // request is then dropped.
  if (box->showingLoadingScreen()) box->HideLoadingScreen();
  ZelkUiFramework::UIHooks::PlaySlide();
  if (box->showingDialogScreen()) return;
  // A timer left by an earlier auto-closing dialog no longer matches and cannot close this one. A
  // non-null box means mInst is set.
  ++mInst->autoCloseSerial_;
  box->callback = std::move(callback);
  box->Show(title, body, yes, no, showCancelButton, skipCallbackDelay, keepDialog);
  onShown.Raise(title, body);
}

void DialogBox::ShowLoadingScreen(const std::string& status, bool canCancel,
                                  std::function<void()> cancelCallback, bool hideLoadingWheel) {
  if (Dialog* box = Box())
    box->ShowLoadingScreen(status, canCancel, std::move(cancelCallback), hideLoadingWheel);
}

void DialogBox::HideLoadingScreen() {
  if (Dialog* box = Box()) box->HideLoadingScreen();
}

void DialogBox::ShowToastMessage(const std::string& message, float showDuration) {
  if (Dialog* box = Box()) box->ShowToastMessage(message, showDuration);
}

void DialogBox::CloseDialogWithCancelCallback() {
  if (Dialog* box = Box()) box->CloseWithCancel(false);
}

void DialogBox::ForceCloseDialogWithCancelCallback() {
  if (Dialog* box = Box()) box->CloseWithCancel(true);
}

// Reads mBox directly, so the call does nothing, rather than building a layer, when there is none.
void DialogBox::MarkYesDestructive() {
  if (Dialog* box = mInst && mInst->mBox ? mInst->mBox.Get() : nullptr) box->MarkYesDestructive();
}

// Asking does not build the layer: with no layer yet, the answer is false.
bool DialogBox::showingDialog() {
  Dialog* box = mInst && mInst->mBox ? mInst->mBox.Get() : nullptr;
  return box && box->showingDialogScreen();
}

bool DialogBox::showingLoadingScreen() {
  Dialog* box = mInst && mInst->mBox ? mInst->mBox.Get() : nullptr;
  return box && box->showingLoadingScreen();
}
