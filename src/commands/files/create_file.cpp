#include "commands/files/create_file.h"

#include <cerrno>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"

namespace lumeno {

std::expected<void, std::string> create_file(const std::string& path) {
  const auto failed = [&](const std::string& reason) {
    return std::unexpected("Failed to create file " + path + ": " + reason);
  };
  if (platform::holds_nul(path)) return failed(platform::os_error_text(EINVAL));
  // Emptied only once it is known to be a regular file: truncating on open
  // would first have to open a pipe or a device.
  const auto file = platform::open_regular_file_to_write(path, 0666);
  if (!file) return failed(platform::file_error_text(file.error()));
  if (auto emptied = platform::empty_file(file->get()); !emptied) {
    return failed(platform::os_error_text(emptied.error()));
  }
  return {};
}

}  // namespace lumeno
