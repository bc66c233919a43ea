// Animation clips with named sequences, and the player that runs them on an object. A clip may be
// defined in code (a function of the time within a sequence) or come from a vector-animation file;
// the player only sees the Clip interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace ruvo::canvas {

struct ClipSequence {
  std::string name;
  float duration = 1;  // seconds
  bool loop = false;
};

class Clip {
 public:
  virtual ~Clip() = default;
  virtual const std::vector<ClipSequence>& Sequences() const = 0;
  // Shows the state of sequence `index` at `time` seconds into it on the target.
  virtual void Apply(engine::GameObject& target, size_t index, float time) = 0;
  int Find(const std::string& name) const;
};

// A clip of functions: each sequence maps its progress 0..1 onto the target.
class CodeClip : public Clip {
 public:
  using Apply01 = std::function<void(engine::GameObject&, float progress)>;
  CodeClip& Add(std::string name, float duration, bool loop, Apply01 apply);
  const std::vector<ClipSequence>& Sequences() const override { return sequences_; }
  void Apply(engine::GameObject& target, size_t index, float time) override;

 private:
  std::vector<ClipSequence> sequences_;
  std::vector<Apply01> applies_;
};

class ClipPlayer : public engine::Component {
 public:
  std::shared_ptr<Clip> clip;
  bool useUnscaledTime = false;
  engine::Event<const std::string&> onSequenceEnd;

  // Starts the named sequence from its first frame; false (and nothing plays) when the clip lacks it.
  bool Play(const std::string& sequence);
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  const std::string& Current() const { return current_; }
  // Shows the first or last frame of the current (or given) sequence without playing.
  void JumpToFirstFrame(const std::string& sequence = "");
  void JumpToLastFrame(const std::string& sequence = "");
  float Time() const { return time_; }

  void Update() override;

 private:
  int Resolve(const std::string& sequence) const;
  std::string current_;
  int index_ = -1;
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace ruvo::canvas
