// A component that writes every lifecycle callback it receives into a shared log.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace ruvo::engine::testing {

class Recorder : public Component {
 public:
  // Keeps the pointer without owning the log, which must live as long as callbacks can come.
  Recorder(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void Awake() override { Add("awake"); }
  void OnEnable() override { Add("enable"); }
  void Start() override { Add("start"); }
  void Update() override {
    ++updates;
    if (logUpdates) Add("update");
  }
  void LateUpdate() override {
    if (logUpdates) Add("late");
  }
  void OnDisable() override { Add("disable"); }
  void OnDestroy() override { Add("destroy"); }
  void OnApplicationPause(bool paused) override { Add(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { Add("quit"); }

  // Counts each Update even when logUpdates is off, so a test can check frames without filling the
  // log.
  int updates = 0;
  // Off by default, so logs of the other callbacks stay short whatever the number of frames.
  bool logUpdates = false;

 private:
  void Add(const char* what) { log_->push_back(tag_ + ":" + what); }
  std::vector<std::string>* log_;
  std::string tag_;
};

}  // namespace ruvo::engine::testing
