#include "watcher/watch_directory.h"

#include <memory>

#include "watcher/inotify_folder_watcher.h"
#include "watcher/on_watch_events.h"
#include "watcher/watch_root.h"
#include "watcher/watcher_state.h"

namespace lumeno {

std::expected<void, std::string> watch_directory(const std::string& path, AppHandle& app) {
  auto& state = app.states().get<WatcherState>();
  auto outcome = state.watcher.with_lock(
      [&](std::unique_ptr<watcher::FolderWatcher>& slot) -> std::expected<void, std::string> {
        // The old watch ends before the new one is set up, and stays ended if
        // the new one fails.
        slot.reset();
        auto created = watcher::InotifyFolderWatcher::create(
            kWatchDebounce, [app_copy = app](auto batch) mutable {
              watcher::on_watch_events(app_copy, std::move(batch));
            });
        if (!created) return std::unexpected("Failed to create watcher: " + created.error());
        if (auto watched = (*created)->watch(watcher::watch_root(path)); !watched) {
          return std::unexpected("Failed to watch path: " + watched.error());
        }
        slot = std::move(*created);
        return {};
      });
  // The lock's only failure is an earlier holder having failed inside it.
  if (!outcome) return std::unexpected(std::string("poisoned lock: another task failed inside"));
  return *outcome;
}

}  // namespace lumeno
