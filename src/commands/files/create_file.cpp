#include "commands/files/create_file.h"

#include <fcntl.h>

#include <cerrno>

#include "commands/files/path_text.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace lumeno {

std::expected<void, std::string> create_file(const std::string& path) {
  const auto failed = [&](const std::string& reason) {
    return std::unexpected("Failed to create file " + path + ": " + reason);
  };
  if (files::holds_nul(path)) return failed(platform::os_error_text(EINVAL));
  const platform::UniqueFd file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file) return failed(platform::last_os_error_text());
  return {};
}

}  // namespace lumeno
