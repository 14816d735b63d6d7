/*
 * Maps watch descriptors to folder paths, so that an event's descriptor can be turned into a path.
 * The map is keyed by descriptor alone, so the subtree operations scan every entry and compare
 * paths.
 */
#include "watcher/watch_table.h"

#include "watcher/watch_paths.h"

namespace lumeno::watcher {

// inotify returns the same descriptor when a folder is watched again, so an existing entry has its
// path replaced.
void WatchTable::set(int descriptor, std::string folder) {
  folders_.insert_or_assign(descriptor, std::move(folder));
}

// The pointer leads into the map and must not be used once that entry is erased.
const std::string* WatchTable::folder_of(int descriptor) const {
  const auto found = folders_.find(descriptor);
  return found == folders_.end() ? nullptr : &found->second;
}

void WatchTable::erase(int descriptor) { folders_.erase(descriptor); }

void WatchTable::move_subtree(std::string_view from, std::string_view to) {
  // `from` may point into the table itself; keep it alive while rewriting.
  const std::string old_folder(from);
  for (auto& [descriptor, folder] : folders_) {
    if (is_same_or_below(folder, old_folder)) folder = rebase_path(folder, old_folder, to);
  }
}

// Only the table forgets them: the caller must still remove the kernel watches, using the returned
// descriptors.
std::vector<int> WatchTable::take_subtree(std::string_view folder) {
  const std::string gone(folder);
  std::vector<int> taken;
  for (auto entry = folders_.begin(); entry != folders_.end();) {
    if (is_same_or_below(entry->second, gone)) {
      taken.push_back(entry->first);
      entry = folders_.erase(entry);
    } else {
      ++entry;
    }
  }
  return taken;
}

}  // namespace lumeno::watcher
