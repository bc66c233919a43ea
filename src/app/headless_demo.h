// `ruvo --headless`: the client without a window or an audio device, on virtual time. Until the table
// exists it runs the gallery through a dialog, the loading screen and a toast and reports what happened.
#pragma once

#include "app/app_setup.h"

namespace ruvo::app {

// Runs `seconds` of virtual time; returns the process exit code (0 when every step behaved).
int RunHeadlessDemo(const AppOptions& options, double seconds);

}  // namespace ruvo::app
