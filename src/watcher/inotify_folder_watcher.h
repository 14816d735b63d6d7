#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wake_event.h"
#include "watcher/change_debouncer.h"
#include "watcher/folder_watcher.h"
#include "watcher/inotify_tree.h"

namespace lumeno::watcher {

// Watches one folder and everything below it with inotify and hands debounced
// batches of changed paths to a handler, on a thread of its own. Destroying it
// wakes that thread, drops a batch still gathering and joins the thread, so
// the handler is never called once the destructor has returned.
class InotifyFolderWatcher final : public FolderWatcher {
 public:
  // One debounced batch of changed paths, or a failure met while watching.
  using BatchHandler = std::function<void(std::expected<std::vector<std::string>, std::string>)>;

  // Fails with the system's error text.
  static std::expected<std::unique_ptr<InotifyFolderWatcher>, std::string> create(
      std::chrono::milliseconds debounce, BatchHandler on_batch);

  InotifyFolderWatcher(const InotifyFolderWatcher&) = delete;
  InotifyFolderWatcher& operator=(const InotifyFolderWatcher&) = delete;
  ~InotifyFolderWatcher() override;

  // Starts watching `root` and every folder below it, and starts the thread
  // that reports. Call once. Fails with the system's error text.
  std::expected<void, std::string> watch(std::string root);

 private:
  InotifyFolderWatcher(InotifyTree tree, platform::WakeEvent wake,
                       std::chrono::milliseconds debounce, BatchHandler on_batch);
  void run();

  InotifyTree tree_;
  platform::WakeEvent wake_;  // the destructor signals it
  ChangeDebouncer debouncer_;
  BatchHandler on_batch_;
  std::thread thread_;
};

}  // namespace lumeno::watcher
