/*
 * Wraps one kernel inotify instance behind an owned descriptor. Watches are added to and removed
 * from it, and one read at a time is split into records by split_inotify_records. Failures that
 * are told come back as the errno left by the failing call.
 */
#include "platform/inotify_queue.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace lumeno::platform {

// A constant that differs from the system's own stops the build, so masks can go to and from the
// kernel unconverted.
static_assert(inotify_bits::kModify == IN_MODIFY);
static_assert(inotify_bits::kAttrib == IN_ATTRIB);
static_assert(inotify_bits::kMovedFrom == IN_MOVED_FROM);
static_assert(inotify_bits::kMovedTo == IN_MOVED_TO);
static_assert(inotify_bits::kCreate == IN_CREATE);
static_assert(inotify_bits::kDelete == IN_DELETE);
static_assert(inotify_bits::kDeleteSelf == IN_DELETE_SELF);
static_assert(inotify_bits::kMoveSelf == IN_MOVE_SELF);
static_assert(inotify_bits::kQueueOverflow == IN_Q_OVERFLOW);
static_assert(inotify_bits::kIgnored == IN_IGNORED);
static_assert(inotify_bits::kOnlyFolder == IN_ONLYDIR);
static_assert(inotify_bits::kDontFollow == IN_DONT_FOLLOW);
static_assert(inotify_bits::kExcludeUnlinked == IN_EXCL_UNLINK);
static_assert(inotify_bits::kIsFolder == IN_ISDIR);

std::expected<InotifyQueue, int> InotifyQueue::open() {
  UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd) return std::unexpected(errno);
  return InotifyQueue(std::move(fd));
}

std::expected<int, int> InotifyQueue::add_watch(const std::string& path, std::uint32_t mask) {
  const int watch = ::inotify_add_watch(fd_.get(), path.c_str(), mask);
  if (watch < 0) return std::unexpected(errno);
  return watch;
}

void InotifyQueue::remove_watch(int watch) { ::inotify_rm_watch(fd_.get(), watch); }

std::expected<std::vector<InotifyRecord>, int> InotifyQueue::read_records() {
  // Bounds what one call takes; the kernel hands out whole records only, so the rest stay queued
  // for the next call.
  alignas(inotify_event) char buffer[64 * 1024];
  const ssize_t count = ::read(fd_.get(), buffer, sizeof buffer);
  if (count < 0) {
    // An interrupted read also gives an empty list, so empty does not prove that the queue is.
    if (errno == EAGAIN || errno == EINTR) return std::vector<InotifyRecord>{};
    return std::unexpected(errno);
  }
  return split_inotify_records({buffer, static_cast<std::size_t>(count)});
}

}  // namespace lumeno::platform
