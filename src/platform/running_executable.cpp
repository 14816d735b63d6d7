#include "platform/running_executable.h"

#include <system_error>

#include "platform/os_error.h"

namespace lumeno::platform {

std::expected<std::filesystem::path, std::string> running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(os_error_text(error.value()));
  return path;
}

}  // namespace lumeno::platform
