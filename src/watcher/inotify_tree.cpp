#include "watcher/inotify_tree.h"

#include <cerrno>

#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/path_join.h"
#include "watcher/watch_error_text.h"
#include "watcher/watch_paths.h"

namespace lumeno::watcher {
namespace {

using namespace platform::inotify_bits;

// Creation, modification (content or metadata), removal and renaming.
constexpr std::uint32_t kChangeEvents = kCreate | kModify | kAttrib | kDelete |
                                        kMovedFrom | kMovedTo | kDeleteSelf | kMoveSelf;
// A file that is already unlinked but still open is no longer part of the tree.
constexpr std::uint32_t kWatchFlags = kChangeEvents | kExcludeUnlinked;
// Below the root a watch is only ever for a real folder: if it was replaced by
// a link or a file in the meantime, the watch must fail rather than follow it.
constexpr std::uint32_t kSubfolderFlags = kOnlyFolder | kDontFollow;
// The root's name coming back into its parent folder.
constexpr std::uint32_t kRootReturnFlags = kCreate | kMovedTo | kOnlyFolder;

// The folder went away, turned into something else, cannot be entered or lies
// so deep that its path is longer than the system takes: there is nothing to
// watch there, and the rest of the tree still is.
bool is_skippable_folder_error(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR || error_number == EACCES ||
         error_number == EPERM || error_number == ELOOP || error_number == ENAMETOOLONG;
}

}  // namespace

std::expected<InotifyTree, std::string> InotifyTree::open() {
  auto inotify = platform::InotifyQueue::open();
  if (!inotify) return std::unexpected(platform::os_error_text(inotify.error()));
  return InotifyTree(std::move(*inotify));
}

std::expected<int, int> InotifyTree::add_folder_watch(const std::string& folder,
                                                      std::uint32_t extra_flags) {
  const auto descriptor = inotify_.add_watch(folder, kWatchFlags | extra_flags);
  if (!descriptor) return descriptor;
  folders_.set(*descriptor, folder);
  return descriptor;
}

std::expected<void, std::string> InotifyTree::watch(std::string root) {
  root_ = std::move(root);
  if (const auto watched = watch_root(); !watched) {
    return std::unexpected(watch_error_text(watched.error()));
  }
  if (!root_is_folder_) return {};
  return watch_below(root_, platform::LinkAtPath::Follow, nullptr);
}

std::expected<void, int> InotifyTree::watch_root() {
  // The root is what the user named, so a link there is followed.
  const auto descriptor = add_folder_watch(root_, 0);
  if (!descriptor) return std::unexpected(descriptor.error());
  root_descriptor_ = *descriptor;
  root_is_folder_ = platform::is_folder(root_);
  return {};
}

std::expected<void, std::string> InotifyTree::watch_below(const std::string& top, platform::LinkAtPath top_link,
                                                          std::vector<std::string>* found) {
  // A stack rather than recursion: a deep tree cannot exhaust the thread's stack.
  std::vector<std::pair<std::string, platform::LinkAtPath>> to_list{{top, top_link}};
  while (!to_list.empty()) {
    auto [folder, link_rule] = std::move(to_list.back());
    to_list.pop_back();
    auto entries = platform::list_folder(folder, link_rule);
    if (!entries) continue;  // gone or unreadable since it was watched
    for (auto& entry : *entries) {
      std::string child = platform::path_in_folder(folder, entry.name);
      if (found != nullptr) found->push_back(child);
      if (entry.kind != platform::EntryKind::Folder) continue;
      const auto descriptor = add_folder_watch(child, kSubfolderFlags);
      if (!descriptor) {
        if (is_skippable_folder_error(descriptor.error())) continue;
        return std::unexpected(watch_error_text(descriptor.error()));
      }
      to_list.emplace_back(std::move(child), platform::LinkAtPath::Refuse);
    }
  }
  return {};
}

void InotifyTree::watch_new_folder(const std::string& folder, std::vector<std::string>& changed) {
  const auto descriptor = add_folder_watch(folder, kSubfolderFlags);
  if (!descriptor) {
    if (!is_skippable_folder_error(descriptor.error())) {
      errors_.push_back(watch_error_text(descriptor.error()));
    }
    return;
  }
  // Whatever was made in the folder before its watch existed is found by
  // listing it; a path seen twice is merged by the debouncer.
  if (auto listed = watch_below(folder, platform::LinkAtPath::Refuse, &changed); !listed) {
    errors_.push_back(std::move(listed.error()));
  }
}

std::expected<void, std::string> InotifyTree::read_changes(std::vector<std::string>& changed) {
  const auto records = inotify_.read_records();
  if (!records) return std::unexpected(platform::os_error_text(records.error()));
  for (const auto& record : *records) {
    // The kernel queues the two halves of a rename one right after the other,
    // so a folder's "moved from" not followed by its "moved to" means that the
    // folder left the tree. Its watches must go before anything else is read:
    // they would report what happens to it there under paths that no longer
    // exist. Should the partner come later after all, the folder is simply
    // watched anew.
    const bool is_partner =
        pending_move_ && (record.mask & kMovedTo) != 0 && record.cookie == pending_move_->cookie;
    if (pending_move_ && !is_partner) forget_folder_moved_out();
    apply(record, changed);
  }
  if (pending_move_) forget_folder_moved_out();
  return {};
}

void InotifyTree::apply(const platform::InotifyRecord& record, std::vector<std::string>& changed) {
  if ((record.mask & kQueueOverflow) != 0) {
    // Events were lost, so which paths changed is unknown: say the whole tree
    // did. Folders made meanwhile were missed too; watch them now.
    changed.push_back(root_);
    if (root_is_folder_) {
      if (auto rewatched = watch_below(root_, platform::LinkAtPath::Follow, nullptr); !rewatched) {
        errors_.push_back(std::move(rewatched.error()));
      }
    }
    return;
  }
  if (record.descriptor == parent_descriptor_) {
    if ((record.mask & (kCreate | kMovedTo)) != 0 && record.name == root_name_) {
      take_root_back(changed);
    }
    return;
  }
  const std::string* folder = folders_.folder_of(record.descriptor);
  if (folder == nullptr) return;  // a watch already given up
  if ((record.mask & kIgnored) != 0) {
    folders_.erase(record.descriptor);
    return;
  }
  if ((record.mask & kChangeEvents) == 0) return;
  if (record.name.empty()) {
    // A folder's own change also reaches its parent's watch under its name;
    // only the root has no parent here.
    if (record.descriptor != root_descriptor_) return;
    changed.push_back(root_);
    if ((record.mask & (kDeleteSelf | kMoveSelf)) != 0) lose_root(changed);
    return;
  }
  std::string path = platform::path_in_folder(*folder, record.name);
  changed.push_back(path);
  if ((record.mask & kIsFolder) == 0) return;

  if ((record.mask & kMovedFrom) != 0) {
    pending_move_ = PendingMove{record.cookie, std::move(path)};
  } else if ((record.mask & kMovedTo) != 0) {
    if (pending_move_ && pending_move_->cookie == record.cookie) {
      // Renamed inside the tree: its watches stay, only their paths move.
      folders_.move_subtree(pending_move_->from, path);
      pending_move_.reset();
    } else {
      watch_new_folder(path, changed);
    }
  } else if ((record.mask & kCreate) != 0) {
    watch_new_folder(path, changed);
  }
}

void InotifyTree::lose_root(std::vector<std::string>& changed) {
  for (const int descriptor : folders_.take_subtree(root_)) inotify_.remove_watch(descriptor);
  root_descriptor_ = -1;
  pending_move_.reset();
  const auto slash = root_.rfind('/');
  if (slash == std::string::npos || slash + 1 == root_.size()) return;  // no parent to watch
  root_name_ = root_.substr(slash + 1);
  const auto parent = inotify_.add_watch(root_.substr(0, slash == 0 ? 1 : slash), kRootReturnFlags);
  if (!parent) {
    if (!is_skippable_folder_error(parent.error())) {
      errors_.push_back(watch_error_text(parent.error()));
    }
    return;
  }
  parent_descriptor_ = *parent;
  // It may have come back before its parent was watched.
  if (platform::exists(root_)) take_root_back(changed);
}

void InotifyTree::take_root_back(std::vector<std::string>& changed) {
  if (const auto watched = watch_root(); !watched) {
    // Gone again, or not to be watched: the parent's watch stays for the next return.
    if (!is_skippable_folder_error(watched.error())) {
      errors_.push_back(watch_error_text(watched.error()));
    }
    return;
  }
  inotify_.remove_watch(parent_descriptor_);
  parent_descriptor_ = -1;
  changed.push_back(root_);
  if (!root_is_folder_) return;
  if (auto listed = watch_below(root_, platform::LinkAtPath::Follow, &changed); !listed) {
    errors_.push_back(std::move(listed.error()));
  }
}

void InotifyTree::forget_folder_moved_out() {
  for (const int descriptor : folders_.take_subtree(pending_move_->from)) {
    inotify_.remove_watch(descriptor);
  }
  pending_move_.reset();
}

}  // namespace lumeno::watcher
