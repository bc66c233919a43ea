/*
 * Keeps one device per process in a function-local static, built on first use and replaced by
 * Install.
 */
#include "platform/engine/device.h"

namespace ruvo::engine {

namespace {
std::unique_ptr<Device>& Slot() {
  static std::unique_ptr<Device> device = std::make_unique<Device>();
  return device;
}
}  // namespace

Device& Device::Current() { return *Slot(); }
// Null brings back a fresh in-memory device; references taken from Current() earlier die with the
// old one.
void Device::Install(std::unique_ptr<Device> device) { Slot() = device ? std::move(device) : std::make_unique<Device>(); }

}  // namespace ruvo::engine
