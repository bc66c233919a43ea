// A menu backend that answers as a logged-in session with fixed values, for the layout sweeps and the
// screenshots of the windows that need a login (profile, editor, news): what they look like, not what
// the backend does (the e2e tests against ruvo-server cover that).
#pragma once

#include <string>

#include "frontend/menu_backend.h"

namespace ruvo::testing {

class LoggedInLayoutBackend : public MenuBackend {
 public:
  bool loggedInToCurrentSession() const override { return true; }
  std::string accountID() const override { return "7F3A9C21D04B8E65"; }
  void GetWheel(WheelDone done) override {
    WheelAnswer a;
    a.ok = true;
    a.sectorValues = {25, 50, 75, 100, 150, 200, 300, 500};
    a.price = 120;
    a.msToFreeSpin = 5 * 3600000 + 17 * 60000;
    a.nextFreeSpinServerMs = 1;
    done(a);
  }
  void FetchTitleNews(NewsCallback done) override {
    done(true, "Winter tables are open",
         "Four new tables and a weekly leaderboard arrive this month. Play a round with friends and see who "
         "climbs first.");
  }
};

}  // namespace ruvo::testing
