/*
 * An atomic switch, on from the start, that threads may flip and read concurrently.
 */
#include "platform/engine/log.h"

#include <atomic>

namespace ruvo::engine::log {

namespace {
std::atomic<bool> enabled{true};
}

void SetEnabled(bool on) { enabled = on; }
bool Enabled() { return enabled; }

}  // namespace ruvo::engine::log
