/*
 * Hands both descriptors to a single poll call.
 */
#include "platform/wait_readable.h"

#include <poll.h>

#include <cerrno>

namespace lumeno::platform {

std::expected<std::array<bool, 2>, int> wait_readable(int first, int second, int timeout_ms) {
  pollfd entries[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
  if (::poll(entries, 2, timeout_ms) < 0) return std::unexpected(errno);
  // Any returned bit counts, since poll reports POLLHUP and POLLERR without being asked.
  return std::array<bool, 2>{entries[0].revents != 0, entries[1].revents != 0};
}

}  // namespace lumeno::platform
