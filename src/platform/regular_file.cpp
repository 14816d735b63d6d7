#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

namespace lumeno::platform {
namespace {

int kind_error(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return kNotRegularFile;
  return 0;
}

}  // namespace

std::string file_error_text(int code) {
  if (code == kNotRegularFile) return "not a regular file";
  return os_error_text(code);
}

std::expected<UniqueFd, int> open_regular_file(const std::string& path, int flags, mode_t mode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (const int error = kind_error(status); error != 0) return std::unexpected(error);
  }
  // Something may take the file's place between the look and the open: the
  // open must not wait either way, and what it opened is looked at again.
  UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd) return std::unexpected(errno);
  if (::fstat(fd.get(), &status) != 0) return std::unexpected(errno);
  if (const int error = kind_error(status); error != 0) return std::unexpected(error);
  const int status_flags = ::fcntl(fd.get(), F_GETFL);
  if (status_flags >= 0) ::fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK);
  return fd;
}

std::expected<UniqueFd, int> open_regular_file_to_read(const std::string& path) {
  return open_regular_file(path, O_RDONLY);
}

std::expected<UniqueFd, int> open_regular_file_to_write(const std::string& path, mode_t mode) {
  return open_regular_file(path, O_WRONLY | O_CREAT, mode);
}

}  // namespace lumeno::platform
