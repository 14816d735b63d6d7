#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/inotify_queue.h"
#include "watcher/watch_table.h"

namespace lumeno::watcher {

// One inotify instance that watches a folder and every folder below it, one
// watch per folder, and turns the instance's events into changed paths.
// Folders that appear later are watched as they appear. Symbolic links are
// never followed below the root.
class InotifyTree {
 public:
  // Fails with the system's error text.
  static std::expected<InotifyTree, std::string> open();

  // Watches `root` (a folder, or a single file) and every folder below it.
  // Paths are reported below `root` exactly as given. Fails with the system's
  // error text.
  std::expected<void, std::string> watch(std::string root);

  // Readable when events are queued.
  int descriptor() const { return inotify_.descriptor(); }

  // Reads what is queued now (without blocking) and appends every changed path
  // to `changed`, in the order of the events. Fails only when the descriptor
  // cannot be read at all.
  std::expected<void, std::string> read_changes(std::vector<std::string>& changed);

  // Failures met while watching folders that appeared later; taking them
  // empties the list.
  std::vector<std::string> take_errors() { return std::exchange(errors_, {}); }

 private:
  // The "moved from" half of a folder's rename, waiting for its partner.
  struct PendingMove {
    std::uint32_t cookie;
    std::string from;
  };

  explicit InotifyTree(platform::InotifyQueue inotify) : inotify_(std::move(inotify)) {}

  void apply(const platform::InotifyRecord& record, std::vector<std::string>& changed);
  // The folder of the rename half still waiting for its partner left the
  // tree: stop watching it and everything below it.
  void forget_folder_moved_out();
  // Watches `root_` itself and notes whether it is a folder; the system's
  // error number when it cannot be watched.
  std::expected<void, int> watch_root();
  // The root itself went away (deleted, or moved off its path): its watches
  // would report what happens to it elsewhere under the root's path, so they
  // end, and the parent folder is watched for the root's name coming back.
  void lose_root(std::vector<std::string>& changed);
  // Something appeared at the root's path again: it is watched as at the
  // start, and everything in it is reported.
  void take_root_back(std::vector<std::string>& changed);
  // Watches a folder that appeared below the root, and everything in it.
  void watch_new_folder(const std::string& folder, std::vector<std::string>& changed);
  // Lists `top`, already watched, and every folder below it, watching each
  // subfolder before listing it so that nothing made meanwhile is missed.
  // Entries found are appended to `found` when given. Fails only when the
  // system cannot add watches at all (out of watches or memory).
  std::expected<void, std::string> watch_below(const std::string& top, platform::LinkAtPath top_link,
                                               std::vector<std::string>* found);
  // The descriptor, or the errno of the failure.
  std::expected<int, int> add_folder_watch(const std::string& folder, std::uint32_t extra_flags);

  platform::InotifyQueue inotify_;
  std::string root_;
  int root_descriptor_ = -1;
  bool root_is_folder_ = false;
  // Watches the folder above the root while the root is gone; -1 otherwise.
  int parent_descriptor_ = -1;
  std::string root_name_;  // the root's last component, as its parent lists it
  WatchTable folders_;
  std::optional<PendingMove> pending_move_;
  std::vector<std::string> errors_;
};

}  // namespace lumeno::watcher
