#include "watcher/inotify_folder_watcher.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>

#include "platform/os_error.h"
#include "platform/wait_readable.h"

namespace lumeno::watcher {
namespace {

// A batch that never settles is still delivered after this many debounce
// periods, so a file written without pause cannot hold back every report.
constexpr int kLongestBatchInDebouncePeriods = 4;

// Milliseconds until `deadline` as the wait wants them, rounded up so that the
// wake-up is never early; -1 (wait for ever) without a deadline.
int wait_timeout(std::optional<ChangeDebouncer::Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - ChangeDebouncer::Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

}  // namespace

std::expected<std::unique_ptr<InotifyFolderWatcher>, std::string> InotifyFolderWatcher::create(
    std::chrono::milliseconds debounce, BatchHandler on_batch) {
  auto tree = InotifyTree::open();
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto wake = platform::WakeEvent::create();
  if (!wake) return std::unexpected(platform::os_error_text(wake.error()));
  return std::unique_ptr<InotifyFolderWatcher>(
      new InotifyFolderWatcher(std::move(*tree), std::move(*wake), debounce, std::move(on_batch)));
}

InotifyFolderWatcher::InotifyFolderWatcher(InotifyTree tree, platform::WakeEvent wake,
                                           std::chrono::milliseconds debounce,
                                           BatchHandler on_batch)
    : tree_(std::move(tree)),
      wake_(std::move(wake)),
      debouncer_(debounce, debounce * kLongestBatchInDebouncePeriods),
      on_batch_(std::move(on_batch)) {}

InotifyFolderWatcher::~InotifyFolderWatcher() {
  if (!thread_.joinable()) return;
  wake_.signal();
  thread_.join();
}

std::expected<void, std::string> InotifyFolderWatcher::watch(std::string root) {
  // Events queued while the tree is walked wait in the kernel for the thread.
  if (auto watched = tree_.watch(std::move(root)); !watched) return watched;
  try {
    thread_ = std::thread(&InotifyFolderWatcher::run, this);
  } catch (const std::system_error& error) {
    return std::unexpected(platform::os_error_text(error.code().value()));
  }
  return {};
}

void InotifyFolderWatcher::run() {
  for (;;) {
    const auto ready = platform::wait_readable(tree_.descriptor(), wake_.descriptor(),
                                               wait_timeout(debouncer_.deadline()));
    if (!ready) {
      if (ready.error() == EINTR) continue;
      on_batch_(std::unexpected(platform::os_error_text(ready.error())));
      return;
    }
    const auto [changes_queued, told_to_stop] = *ready;
    // Checked first: once told to stop, nothing more is handed on.
    if (told_to_stop) return;
    if (changes_queued) {
      std::vector<std::string> changed;
      const auto read = tree_.read_changes(changed);
      const auto now = ChangeDebouncer::Clock::now();
      for (auto& path : changed) debouncer_.add(std::move(path), now);
      for (auto& error : tree_.take_errors()) on_batch_(std::unexpected(std::move(error)));
      if (!read) {
        // The descriptor is unusable; polling it again would only spin.
        on_batch_(std::unexpected(read.error()));
        return;
      }
    }
    if (auto batch = debouncer_.take_due(ChangeDebouncer::Clock::now())) {
      on_batch_(std::move(*batch));
    }
  }
}

}  // namespace lumeno::watcher
