/*
 * Formats toasts and routes them to an installed sink or else to the current ToastLayer. The layer
 * fades its opacity in, sets a named timer and fades out when it fires; each new toast cancels the
 * previous fade and timer.
 */
#include "common/toast.h"

#include <vector>

#include "common/sound_manager.h"
#include "platform/engine/engine.h"

namespace ruvo {

std::string FormatToastMessage(std::string_view message) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    const size_t space = message.find(' ', start);
    words.push_back(
        message.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  // Words are split at each single space, so double spaces yield empty words that count too.
  if (words.size() < 15) return std::string(message);
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == 7) out += '\n';
    out += words[i];
    out += ' ';
  }
  return out;
}

void ToastLayer::OnEnable() {
  current_ = HandleAs<ToastLayer>();
}

void ToastLayer::OnDestroy() {
  // Clears the handle only if it is still this layer's, so a layer enabled later stays current.
  if (current_.Peek() == this) current_ = nullptr;
}

void ToastLayer::Show(const std::string& message, float showDuration) {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::Slide, 1.0f);
  text_ = FormatToastMessage(message);
  ++shown_;
  active_ = true;
  fade_.Kill();
  // Starts from the present opacity, so a toast arriving in mid-fade does not flicker from zero.
  fade_ = engine::tween::Float(*this, opacity_, 1.0f, TWEENSPEED, [this](float v) {
            opacity_ = v;
          }).SetEase(engine::Ease::CircOut);
  CancelInvoke("hideToast");
  Invoke("hideToast", showDuration, [this] { hide(); });
}

void ToastLayer::HideIfShowing(const std::string& message) {
  // text_ holds the formatted message, so the argument is formatted before comparing.
  if (!active_ || text_ != FormatToastMessage(message)) return;
  CancelInvoke("hideToast");
  hide();
}

void ToastLayer::hide() {
  fade_.Kill();
  fade_ = engine::tween::Float(*this, opacity_, 0.0f, TWEENSPEED, [this](float v) { opacity_ = v; })
              .SetEase(engine::Ease::CircIn)
              .OnComplete([this] { active_ = false; });
}

void ShowToastMessage(const std::string& message, float showDuration) {
  // The observer comes first, so it also sees toasts that a sink takes or that no layer shows.
  if (Toasts::observer) Toasts::observer(message);
  if (Toasts::sink) return Toasts::sink(message, showDuration);
  if (auto* layer = ToastLayer::current()) layer->Show(message, showDuration);
}

void HideToastMessage(const std::string& message) {
  if (Toasts::hideSink) return Toasts::hideSink(message);
  if (auto* layer = ToastLayer::current()) layer->HideIfShowing(message);
}

}  // namespace ruvo
