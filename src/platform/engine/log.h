// The engine's log, switchable at run time (the game switches it off at start-up). spdlog underneath.
#pragma once

#include <spdlog/spdlog.h>

namespace ruvo::engine::log {

void SetEnabled(bool enabled);
bool Enabled();

template <class... Args>
void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  if (Enabled()) spdlog::info(fmt, std::forward<Args>(args)...);
}
template <class... Args>
void Warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  if (Enabled()) spdlog::warn(fmt, std::forward<Args>(args)...);
}
template <class... Args>
void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  if (Enabled()) spdlog::error(fmt, std::forward<Args>(args)...);
}

}  // namespace ruvo::engine::log
