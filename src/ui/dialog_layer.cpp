// The code template of the message layer: dim backdrop, the panel with title, body and buttons, the
// loading screen with its spinner, and the toast strip near the bottom.
#include <cmath>

#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/clip_player.h"
#include "platform/engine/held_subscriptions.h"
#include "ui/dialog.h"
#include "ui/ui_build.h"
#include "ui/ui_image.h"

using namespace ruvo;
using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using ZelkUiFramework::AddButton;
using ZelkUiFramework::AddLabel;
using ZelkUiFramework::ButtonOptions;

namespace {

std::shared_ptr<canvas::CodeClip> PanelClip() {
  auto clip = std::make_shared<canvas::CodeClip>();
  clip->Add("DialogPanelAnimation", 0.5f, false, [](engine::GameObject& o, float t) {
    const float e = engine::EvaluateEase(engine::Ease::BackOut, t);
    o.GetTransform().SetAnchoredPosition({0, 1000 * (1 - e)});
  });
  clip->Add("DialogPanelAnimationExit", 0.5f, false, [](engine::GameObject& o, float t) {
    const float e = engine::EvaluateEase(engine::Ease::CircIn, t);
    o.GetTransform().SetAnchoredPosition({0, -600 * e});
  });
  return clip;
}

std::shared_ptr<canvas::CodeClip> WheelClip() {
  auto clip = std::make_shared<canvas::CodeClip>();
  clip->Add("LoadingWheel", 1.0f, true, [](engine::GameObject& o, float t) {
    o.GetTransform().SetLocalEulerAngles({0, 0, -360 * t});
    if (auto* img = o.GetComponent<canvas::Image>())
      img->SetFillAmount(0.2f + 0.6f * std::fabs(std::sin(t * 3.14159f)));
  });
  return clip;
}

engine::Handle<canvas::Text> CaptionOf(ZelkUiFramework::UIButton* b) {
  auto* t = b->GetGameObject().GetComponentInChildren<canvas::Text>(true);
  return t ? t->HandleAs<canvas::Text>() : engine::Handle<canvas::Text>{};
}

}  // namespace

Dialog* BuildDialogLayer(engine::GameObject& parent) {
  auto* layer = AddStretched(parent, "DialogLayer");
  auto* dialog = layer->AddComponent<Dialog>();

  // Dialog: a dim backdrop that takes every tap, and the panel.
  auto* screen = AddStretched(*layer, "DialogScreen");
  AddImage(*screen, {0, 0, 0, 0.62f});
  auto* group = screen->AddComponent<canvas::CanvasGroup>();
  auto* panel = AddRect(*screen, "DialogPanel", {0.5f, 0.5f}, {0, 0}, {960, 580});
  AddImage(*panel, {0.97f, 0.96f, 0.93f, 1}, 36);
  auto* anim = panel->AddComponent<canvas::ClipPlayer>();
  anim->clip = PanelClip();
  auto* header = AddRect(*panel, "Header", {0.5f, 1}, {0, 0}, {960, 120});
  AddImage(*header, {0.12f, 0.36f, 0.55f, 1}, 36);
  auto* titleObj = AddStretched(*header, "Title", 16);
  AddLabel(*titleObj, "DialogTitle", "", std::nullopt, true);
  auto* bodyObj = AddRect(*panel, "Body", {0.5f, 0.5f}, {0, 30}, {860, 260});
  // The game's dialog texts write their size tags for a 24-point body ("<size=30>" marks a number that
  // stands out, as in the not-enough-coins prompt): they scale with the body's own size, so such a number
  // is larger than the body in every language instead of smaller than the 36-point English body.
  AddLabel(*bodyObj, "DialogBody", "", std::nullopt, true)->label->sizeTagBase = 24;

  ButtonOptions buttonDef;
  buttonDef.size = {300, 100};
  buttonDef.anchor = {0.5f, 0};
  buttonDef.popIn = false;
  buttonDef.name = "OkButton";
  buttonDef.position = {0, 90};  // button pivots sit at their middle
  auto* ok = AddButton(*panel, buttonDef);
  buttonDef.name = "YesButton";
  buttonDef.position = {-180, 90};
  auto* yes = AddButton(*panel, buttonDef);
  buttonDef.name = "NoButton";
  buttonDef.position = {180, 90};
  buttonDef.style = "Secondary";
  auto* no = AddButton(*panel, buttonDef);
  auto* cancel = AddRect(*panel, "CancelButton", {1, 1}, {-10, -10}, {90, 90});
  AddImage(*cancel, {0.85f, 0.25f, 0.2f, 1}, -1);
  auto* cancelX = AddStretched(*cancel, "X");
  canvas::AddText(*cancelX, "X", 44)->raycastTarget = false;

  // Loading screen: backdrop, spinner, status line and its (hidden) cancel button.
  auto* loading = AddStretched(*layer, "LoadingScreen");
  AddImage(*loading, {0.02f, 0.05f, 0.08f, 0.88f});
  auto* loadingGroup = loading->AddComponent<canvas::CanvasGroup>();
  auto* wheel = AddRect(*loading, "LoadingWheel", {0.5f, 0.5f}, {0, 60}, {150, 150});
  auto* ring = AddImage(*wheel, {1.0f, 0.78f, 0.2f, 1}, -1);
  ring->type = canvas::Image::Type::Filled;
  ring->fillAmount = 0.75f;
  ring->raycastTarget = false;
  auto* wheelAnim = wheel->AddComponent<canvas::ClipPlayer>();
  wheelAnim->clip = WheelClip();
  wheelAnim->useUnscaledTime = true;
  auto* hole = AddRect(*wheel, "Hole", {0.5f, 0.5f}, {0, 0}, {110, 110});
  AddImage(*hole, {0.02f, 0.05f, 0.08f, 1}, -1)->raycastTarget = false;
  auto* status = AddRect(*loading, "LoadingText", {0.5f, 0.5f}, {0, -90}, {1200, 90});
  AddLabel(*status, "LoadingText", "", std::nullopt, true);
  buttonDef.name = "CancelLoadingButton";
  buttonDef.anchor = {0.5f, 0.5f};
  buttonDef.position = {0, -220};
  buttonDef.style = "Secondary";
  auto* cancelLoading = AddButton(*loading, buttonDef);

  // Toast: a strip in the upper middle that does not take taps, clear of the local hand along the
  // bottom; dark text on the game's gold reads on the green table and on dark screens alike.
  auto* toast = AddRect(*layer, "ToastScreen", {0.5f, 1}, {0, -310}, {1200, 130});
  auto* toastGroup = toast->AddComponent<canvas::CanvasGroup>();
  toastGroup->blocksRaycasts = false;
  AddImage(*toast, {0.99f, 0.84f, 0.36f, 0.97f}, 40);
  auto* toastTextObj = AddStretched(*toast, "ToastText", 18);
  AddLabel(*toastTextObj, "ToastText", "", std::nullopt, true);

  dialog->title = titleObj->GetComponent<canvas::Text>()->HandleAs<canvas::Text>();
  dialog->body = bodyObj->GetComponent<canvas::Text>()->HandleAs<canvas::Text>();
  dialog->okButton = ok->HandleAs<ZelkUiFramework::UIButton>();
  dialog->yesButton = yes->HandleAs<ZelkUiFramework::UIButton>();
  dialog->noButton = no->HandleAs<ZelkUiFramework::UIButton>();
  dialog->okButtonText = CaptionOf(ok);
  dialog->yesButtonText = CaptionOf(yes);
  dialog->noButtonText = CaptionOf(no);
  dialog->loadingScreen = loading->GetHandle();
  dialog->toastScreen = toast->GetHandle();
  dialog->loadingText = status->GetComponent<canvas::Text>()->HandleAs<canvas::Text>();
  dialog->toastText = toastTextObj->GetComponent<canvas::Text>()->HandleAs<canvas::Text>();
  dialog->dialogPanel = screen->GetHandle();
  dialog->cancelButton = cancel->GetHandle();
  dialog->loadingScreenCanvasGroup = loadingGroup->HandleAs<canvas::CanvasGroup>();
  dialog->dialogScreenCanvasGroup = group->HandleAs<canvas::CanvasGroup>();
  dialog->toastScreenCanvasGroup = toastGroup->HandleAs<canvas::CanvasGroup>();
  dialog->dialogPanelAnimator = anim->HandleAs<canvas::ClipPlayer>();
  dialog->loadingWheelAnimator = wheelAnim->HandleAs<canvas::ClipPlayer>();
  dialog->loadingWheel = wheel->GetHandle();
  dialog->cancelLoadingButton = cancelLoading->HandleAs<ZelkUiFramework::UIButton>();
  dialog->dialogPanelAnimatorRect = panel->GetHandle();

  auto self = dialog->HandleAs<Dialog>();
  ok->AddListener([self] {
    if (self) self->OnOkButton();
  });
  yes->AddListener([self] {
    if (self) self->OnYesButton();
  });
  no->AddListener([self] {
    if (self) self->OnNoButton();
  });
  cancelLoading->AddListener([self] {
    if (self) self->CancelLoadingScreen();
  });
  // The extra close button of two-button dialogs closes as cancelled.
  auto* cancelButton = cancel->AddComponent<canvas::Button>();
  cancelButton->tint = true;
  engine::HoldSubscription(*cancel, cancelButton->onClick.Subscribe([self] {
    if (self) self->CloseWithCancel(false);
  }));

  screen->SetActive(false);
  loading->SetActive(false);
  toast->SetActive(false);
  return dialog;
}
