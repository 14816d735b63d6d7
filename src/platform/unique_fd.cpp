#include "platform/unique_fd.h"

#include <unistd.h>

namespace lumeno::platform {

void UniqueFd::reset(int fd) {
  // close() is not retried on EINTR: on Linux the descriptor is gone either way.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace lumeno::platform
