#include "platform/wake_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lumeno::platform {

std::expected<WakeEvent, int> WakeEvent::create() {
  UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd) return std::unexpected(errno);
  return WakeEvent(std::move(fd));
}

void WakeEvent::signal() {
  const std::uint64_t one = 1;
  // An eventfd write of 1 cannot fail short of the counter overflowing, which
  // a few signals never reach.
  while (::write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace lumeno::platform
