// Runs an engine on virtual time: whole games, screens and dialogs advance by exact virtual seconds.
#pragma once

#include "platform/engine/engine.h"

namespace ruvo::engine {

class Harness {
 public:
  explicit Harness(EngineOptions options = {});
  Engine& GetEngine() { return engine_; }

  // Runs frames of the virtual step until exactly `seconds` more virtual time has passed (the last frame
  // is shortened to land on it).
  void Advance(double seconds);
  void Frames(int count);
  // Runs frames until pred holds or maxSeconds of virtual time pass; true when it held.
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

 private:
  Engine engine_;
};

}  // namespace ruvo::engine
