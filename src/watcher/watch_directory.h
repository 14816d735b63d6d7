#pragma once

#include <chrono>
#include <expected>
#include <string>

#include "lib/app_handle.h"

namespace lumeno {

// Changes must have settled this long before they are reported.
inline constexpr std::chrono::milliseconds kWatchDebounce{500};

// Replaces the application's one folder watcher by one that watches `path`
// and everything below it, reporting each debounced batch of changes as the
// event "file-changed". The old watcher is gone before the new one starts; on
// failure nothing is watched.
std::expected<void, std::string> watch_directory(const std::string& path, AppHandle& app);

}  // namespace lumeno
