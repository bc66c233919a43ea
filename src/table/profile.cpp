/*
 * Builds a seat's widget as a small tree of child objects, then drives it by writing label text
 * and switching those children on and off. The methods reach the parts through the handles that
 * buildParts fills. Bet, pass and chat parts are hidden again by delayed calls, while the voice
 * marks follow mIsVoiceMuteOn.
 */
#include "table/profile.h"

#include "platform/engine/engine.h"

namespace ruvo {

namespace {
// Returns a handle, not the raw pointer, which is what the widget keeps for each part.
ObjectRef part(engine::GameObject& parent, const char* name, bool active, bool label) {
  auto* o = parent.CreateChild(name);
  o->GetTransform().MakeRect();
  if (label) o->AddComponent<TextLabel>();
  o->SetActive(active);
  return o->GetHandle();
}
}  // namespace

void Profile::buildParts(int seat) {
  auto& o = GetGameObject();
  mName = part(o, "name", true, true);
  mCardCountText = part(o, "card_count", true, true);
  mStatusText = part(o, "status", false, true);
  mScoreUI = part(o, "score", false, false);
  mBetUI = part(o, "bet", false, false);
  // The texts inside the bet and chat parts start switched on, because showBetAnim and
  // showChatText switch only the parent.
  mBetAmount = part(*mBetUI.Get(), "bet_amount", true, true);
  mPassUI = part(o, "pass", false, false);
  mActionAnim = part(o, "action_anim", true, false);
  mActionAnim->AddComponent<AnimationClip>();
  mChatPop = part(o, "chat_pop", false, false);
  mChatText = part(*mChatPop.Get(), "chat_text", true, true);
  mVoiceChat = part(o, "voice", false, false);
  mVoiceRangeUi = part(*mVoiceChat.Get(), "voice_range", false, false);
  mVoiceMuteUi = part(*mVoiceChat.Get(), "voice_mute", false, false);
  auto* timerObject = o.CreateChild("timer");
  auto* timer = timerObject->AddComponent<Timer>();
  // The timer carries the seat number as its id, tying it to this seat.
  timer->mId = seat;
  mTimer = timer->HandleAs<Timer>();
}

std::string Profile::nameText() const {
  return labelText(mName);
}
std::string Profile::cardCountText() const {
  return labelText(mCardCountText);
}
std::string Profile::betText() const {
  return labelText(mBetAmount);
}
std::string Profile::actionSequence() const {
  auto* clip = componentOf<AnimationClip>(mActionAnim);
  return clip ? clip->sequence : std::string();
}

void Profile::setPlayerName(const std::string& name) {
  setLabel(mName, name);
}

// An empty text hides the label, so clearing the status needs no separate call.
void Profile::setStatusLabel(const std::string& text) {
  setLabel(mStatusText, text);
  setShown(mStatusText, !text.empty());
}

void Profile::updateCardCount(int count) {
  if (mCardCountText) setLabel(mCardCountText, std::to_string(count));
}

// The stake is shown as a deduction: 250 becomes "-250".
void Profile::updateBetText(int betAmount) {
  std::string text(1, '-');  // appended, not concatenated: GCC 12 warns falsely on "-" + string
  text += std::to_string(betAmount);
  setLabel(mBetAmount, std::move(text));
}

// Each delayed hide is a scheduled call by name: a second show before the first hide fires is hidden by
// that first hide.
void Profile::showBetAnim() {
  setShown(mBetUI, true);
  if (!IsInvoking("hideBetAnim")) Invoke("hideBetAnim", 1.3, [this] { setShown(mBetUI, false); });
}

void Profile::showPass() {
  setShown(mPassUI, true);
  if (!IsInvoking("hidePass")) Invoke("hidePass", 1.0, [this] { setShown(mPassUI, false); });
}

void Profile::showActionAnim(CardType cardType) {
  auto* clip = componentOf<AnimationClip>(mActionAnim);
  if (!clip) return;
  switch (cardType) {
    case CardType::Skip:
      clip->restart("skip");
      break;
    case CardType::Plus2:
      clip->restart("plus_two");
      break;
    case CardType::WildPlus4:
      clip->restart("plus_four");
      break;
    default:
      // Card types without an effect of their own still restart the clip, with an empty sequence
      // name, instead of returning early.
      clip->restart("");
      break;
  }
}

void Profile::showChatText(const std::string& msg) {
  setLabel(mChatText, msg);
  setShown(mChatPop, true);
  if (!IsInvoking("hideChatPop")) Invoke("hideChatPop", 4.0, [this] { setShown(mChatPop, false); });
}

// Voice chat starts unmuted each time it is enabled; the mute mark is refreshed at once so that it
// doesn't keep showing an earlier mute.
void Profile::enableVoiceChat() {
  setShown(mVoiceChat, true);
  mIsVoiceMuteOn = false;
  setVocieChatMuteSate();
}

void Profile::onVoiceChatToggle() {
  mIsVoiceMuteOn = !mIsVoiceMuteOn;
  setVocieChatMuteSate();
  // The event is static and shared by all profiles, so the participant tells listeners whose voice
  // to mute. With no participant cached, the flag and mark still flip but nothing is raised.
  if (!mVoiceParticipant.empty()) onToggleVoiceChat.Raise(mIsVoiceMuteOn, mVoiceParticipant);
}

}  // namespace ruvo
