#pragma once

#include <memory>

#include "lib/poisoning_mutex.h"
#include "watcher/folder_watcher.h"

namespace lumeno {

// The application's one folder watcher; empty until a folder is watched.
struct WatcherState {
  PoisoningMutex<std::unique_ptr<watcher::FolderWatcher>> watcher;
};

}  // namespace lumeno
