/*
 * Reads from and writes to descriptors with the system's errors turned into text. Interrupted
 * calls are repeated, and a write can be bound to a deadline by polling for room whenever the pipe
 * is full. That bound needs set_nonblocking to be called on the stream first, since a blocking
 * write would never reach the poll.
 */
#include "platform/pipe_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/os_error.h"

namespace lumeno::platform {
namespace {

// Rounds up, so 0.4 ms left waits 1 ms instead of ending early; a deadline already past gives 0,
// never the negative value that poll takes as no limit.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(
      std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max()));
}

std::unexpected<TimedWriteFailure> system_failure(int error_number) {
  return std::unexpected(TimedWriteFailure{false, os_error_text(error_number)});
}

}  // namespace

std::expected<std::size_t, std::string> read_some(const UniqueFd& stream, std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(stream.get(), buffer.data(), buffer.size());
    // An empty buffer also gives 0, which looks like the end of the stream.
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
}

std::expected<void, std::string> set_nonblocking(const UniqueFd& stream) {
  const int flags = ::fcntl(stream.get(), F_GETFL);
  if (flags < 0) return std::unexpected(last_os_error_text());
  // The flags are read first so that the others stay set.
  if (::fcntl(stream.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return std::unexpected(last_os_error_text());
  }
  return {};
}

std::expected<void, TimedWriteFailure> write_all_before(
    const UniqueFd& stream, std::string_view bytes,
    std::chrono::steady_clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(stream.get(), bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno != EAGAIN) return system_failure(errno);
    // The pipe is full: wait for the reader to make room.
    pollfd entry{stream.get(), POLLOUT, 0};
    // The deadline counts only when a write finds no room; once it has passed, poll still looks
    // once without waiting.
    const int ready = ::poll(&entry, 1, milliseconds_until(deadline));
    if (ready < 0 && errno != EINTR) return system_failure(errno);
    if (ready == 0) return std::unexpected(TimedWriteFailure{true, {}});
    // POLLERR or POLLHUP: the next write reports why (EPIPE once the reader is gone).
  }
  return {};
}

}  // namespace lumeno::platform
