#include "watcher/inotify_folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <system_error>

#include "platform/os_error.h"

namespace lumeno::watcher {
namespace {

// A batch that never settles is still delivered after this many debounce
// periods, so a file written without pause cannot hold back every report.
constexpr int kLongestBatchInDebouncePeriods = 4;

// Milliseconds until `deadline` as poll() wants them, rounded up so that the
// wake-up is never early; -1 (wait for ever) without a deadline.
int poll_timeout(std::optional<ChangeDebouncer::Clock::time_point> deadline) {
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
  platform::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) return std::unexpected(platform::last_os_error_text());
  return std::unique_ptr<InotifyFolderWatcher>(
      new InotifyFolderWatcher(std::move(*tree), std::move(wake), debounce, std::move(on_batch)));
}

InotifyFolderWatcher::InotifyFolderWatcher(InotifyTree tree, platform::UniqueFd wake,
                                           std::chrono::milliseconds debounce,
                                           BatchHandler on_batch)
    : tree_(std::move(tree)),
      wake_(std::move(wake)),
      debouncer_(debounce, debounce * kLongestBatchInDebouncePeriods),
      on_batch_(std::move(on_batch)) {}

InotifyFolderWatcher::~InotifyFolderWatcher() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  // An eventfd write of 1 cannot fail short of the counter overflowing, which
  // one write per watcher never reaches.
  while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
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
  pollfd watched[2] = {{tree_.descriptor(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(watched, 2, poll_timeout(debouncer_.deadline()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      on_batch_(std::unexpected(platform::last_os_error_text()));
      return;
    }
    // Checked first: once told to stop, nothing more is handed on.
    if (watched[1].revents != 0) return;
    if (watched[0].revents != 0) {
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
