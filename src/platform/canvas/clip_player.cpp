/*
 * Looks up named sequences in a clip and plays them on an object by applying the state for the
 * current time. Play resolves the name to an index, shows the first frame at once and sets the
 * flag that lets Update advance. Update then moves the time on, wraps or ends the sequence and
 * applies the result.
 */
#include "platform/canvas/clip_player.h"

#include <cmath>

#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"

namespace ruvo::canvas {

int Clip::Find(const std::string& name) const {
  const auto& s = Sequences();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return int(i);
  return -1;
}

CodeClip& CodeClip::Add(std::string name, float duration, bool loop, Apply01 apply) {
  sequences_.push_back({std::move(name), duration, loop});
  applies_.push_back(std::move(apply));
  return *this;
}

void CodeClip::Apply(engine::GameObject& target, size_t index, float time) {
  if (index >= applies_.size() || !applies_[index]) return;
  const float d = sequences_[index].duration;
  // Progress is clamped to 0..1, so 0.5 s into a 2 s sequence gives 0.25; a duration of zero goes
  // straight to 1 without a division.
  applies_[index](target, d > 0 ? std::fmin(1.f, std::fmax(0.f, time / d)) : 1.f);
}

int ClipPlayer::Resolve(const std::string& sequence) const {
  if (!clip) return -1;
  if (sequence.empty()) return index_;
  return clip->Find(sequence);
}

bool ClipPlayer::Play(const std::string& sequence) {
  const int i = Resolve(sequence);
  if (i < 0) return false;
  index_ = i;
  current_ = clip->Sequences()[i].name;
  time_ = 0;
  playing_ = true;
  clip->Apply(GetGameObject(), size_t(i), 0);
  return true;
}

void ClipPlayer::JumpToFirstFrame(const std::string& sequence) {
  const int i = Resolve(sequence);
  if (i < 0) return;
  index_ = i;
  current_ = clip->Sequences()[i].name;
  time_ = 0;
  clip->Apply(GetGameObject(), size_t(i), 0);
}

void ClipPlayer::JumpToLastFrame(const std::string& sequence) {
  const int i = Resolve(sequence);
  if (i < 0) return;
  index_ = i;
  current_ = clip->Sequences()[i].name;
  time_ = clip->Sequences()[i].duration;
  clip->Apply(GetGameObject(), size_t(i), time_);
  playing_ = false;
}

void ClipPlayer::Update() {
  if (!playing_ || !clip || index_ < 0) return;
  const ClipSequence& s = clip->Sequences()[size_t(index_)];
  const auto& t = GetEngine().Time();
  time_ += useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
  if (time_ >= s.duration) {
    if (s.loop && s.duration > 0) {
      // Keeps the overshoot: a 2 s loop that reaches 2.3 s goes on from 0.3, so its rhythm does
      // not depend on the frame rate.
      time_ = std::fmod(time_, s.duration);
    } else {
      time_ = s.duration;
      playing_ = false;
    }
  }
  clip->Apply(GetGameObject(), size_t(index_), time_);
  Screen::MarkAnimating();
  // Raised last, with playing_ already cleared, so a listener can call Play for the next sequence
  // without Update undoing it.
  if (!playing_) onSequenceEnd.Raise(s.name);
}

}  // namespace ruvo::canvas
