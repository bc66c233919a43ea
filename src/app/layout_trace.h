// For scripts that drive the window from outside (tools/play_check.sh): with --trace the client prints
// where a pointer reaches each control that takes clicks, so a script clicks by name at any window size.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace ruvo::app {

// Four times a second (real time) collects every active control that a click at its point would reach
// and, when the set or a place changed, prints it as one block on stdout:
//   layout
//   at <object path> <x> <y>      (window points; a hand card's point is its uncovered left edge)
//   end
class LayoutTrace : public engine::Component {
 public:
  void LateUpdate() override;

 private:
  double nextAt_ = 0;
  std::string last_;
};

}  // namespace ruvo::app
