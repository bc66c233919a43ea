/*
 * Queues incoming requests and shows them one at a time in a sliding panel. An event adds a record
 * to the queue, ShowNext parses it and slides the panel in, and Answer reports the choice, slides
 * the panel out and calls ShowNext again after a pause. showing_ stays true from the first slide
 * until the queue runs empty, which keeps requests from overlapping.
 */
#include "cards/game.h"
#include "common/sound_manager.h"
#include "frontend/ui_social_panels.h"
#include "net/presence_messages.h"
#include "net/room_network_manager.h"
#include "platform/engine/engine.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

void UIRequestNotification::Start() {
  auto self = HandleAs<UIRequestNotification>();
  // The event is chosen once, here, so invitations must be set before Start; a later change would
  // not move the subscription.
  auto& event = invitations ? Game::onGameRequestEvent : Game::onFriendRequestEvent;
  subscription_ = event.Subscribe([self](const std::string& record) {
    if (self) self->OnRequest(record);
  });
  if (auto* p = panel.Get()) {
    auto& t = p->GetTransform();
    t.SetAnchoredPosition({t.AnchoredPosition().x, hiddenY});
    p->SetActive(false);
  }
}

void UIRequestNotification::OnDestroy() {
  subscription_.Reset();
  tween_.Kill();
}

void UIRequestNotification::OnRequest(const std::string& record) {
  queue_.push_back(record);
  // During the pause after an answer showing_ is still true, so a request arriving then only joins
  // the queue.
  if (!showing_) ShowNext();
}

void UIRequestNotification::ShowNext() {
  while (!queue_.empty()) {
    const std::string record = queue_.front();
    queue_.pop_front();
    std::string text;
    if (invitations) {
      auto invitation = presence::ParseInvitation(record);
      // A record that cannot be parsed is skipped and the loop takes the next one, so it never
      // holds up the queue.
      if (!invitation) continue;
      sender_ = invitation->senderID;
      roomName_ = invitation->roomName;
      text = invitation->senderName + " " + Game::GetLocTxt(LKeys::SENTGAMECHALLENGE);
      if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::MessagePing, 1.0f);
    } else {
      auto request = presence::ParseFriendRequest(record);
      if (!request) continue;
      sender_ = request->sender;
      text = request->senderName + " " + Game::GetLocTxt(LKeys::SENDINGFREIENDREQUEST);
      if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::ButtonTap, 1.0f);
    }
    showing_ = true;
    answered_ = false;
    if (auto* s = statusText.Get()) s->SetText(text);
    if (auto* p = panel.Get()) {
      auto& t = p->GetTransform();
      t.SetAnchoredPosition({t.AnchoredPosition().x, hiddenY});
      p->SetActive(true);
    }
    Slide(shownY, nullptr);
    return;
  }
  showing_ = false;
}

void UIRequestNotification::Answer(bool accept) {
  // answered_ blocks a second press while the panel slides out, so one request gets one answer.
  if (!showing_ || answered_) return;
  answered_ = true;
  if (auto* rooms = RoomNetworkManager::instance()) {
    if (invitations)
      rooms->AnswerGameRequest(sender_, accept);
    else
      rooms->AnswerFriendRequest(sender_, accept);
  }
  // The room name is copied for the callback, which runs after the slide. The panel is hidden
  // before the table is joined.
  const std::string room = roomName_;
  auto self = HandleAs<UIRequestNotification>();
  Slide(hiddenY, [self, accept, room] {
    if (!self) return;
    if (auto* p = self->panel.Get()) p->SetActive(false);
    if (self->invitations && accept && !room.empty() && self->joinTable) self->joinTable(room);
    // The next request comes a second after this one was answered.
    self->Invoke("NextRequest", 1.0, [self] {
      if (self) self->ShowNext();
    });
  });
}

void UIRequestNotification::Slide(float to, std::function<void()> then) {
  auto* p = panel.Get();
  if (!p) return;
  // The old slide is stopped first, and the new one starts from the panel's present height. An
  // answer given halfway through the slide in therefore turns the panel back without a jump.
  tween_.Kill();
  auto ref = p->GetHandle();
  const float from = p->GetTransform().AnchoredPosition().y;
  tween_ = engine::tween::Float(*this, from, to, 0.5f, [ref](float y) {
             if (auto* o = ref.Get()) {
               auto& t = o->GetTransform();
               t.SetAnchoredPosition({t.AnchoredPosition().x, y});
             }
           }).SetEase(engine::Ease::BackOut);
  // The follow-up is tied to the end of this slide; the slide in passes none.
  if (then) tween_.OnComplete(std::move(then));
}

}  // namespace ruvo
