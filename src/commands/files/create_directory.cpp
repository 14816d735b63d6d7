#include "commands/files/create_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "commands/files/path_text.h"
#include "platform/os_error.h"

namespace lumeno {

std::expected<void, std::string> create_directory(const std::string& path) {
  const auto failed = [&](const std::string& reason) {
    return std::unexpected("Failed to create directory " + path + ": " + reason);
  };
  if (files::holds_nul(path)) return failed(platform::os_error_text(EINVAL));
  if (::mkdir(path.c_str(), 0777) != 0) return failed(platform::last_os_error_text());
  return {};
}

}  // namespace lumeno
