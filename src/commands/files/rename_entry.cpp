/*
 * Renames an entry with one system call and names both paths in any error.
 */
#include "commands/files/rename_entry.h"

#include <cerrno>
#include <cstdio>

#include "platform/os_error.h"
#include "platform/path_text.h"

namespace lumeno {

std::expected<void, std::string> rename_entry(const std::string& old_path,
                                              const std::string& new_path) {
  const auto failed = [&](const std::string& reason) {
    return std::unexpected("Failed to rename " + old_path + " to " + new_path + ": " + reason);
  };
  if (platform::holds_nul(old_path) || platform::holds_nul(new_path)) {
    return failed(platform::os_error_text(EINVAL));
  }
  // On POSIX systems a link is renamed itself, not its target, and a move to another file system
  // fails with EXDEV rather than copying.
  if (std::rename(old_path.c_str(), new_path.c_str()) != 0) {
    return failed(platform::last_os_error_text());
  }
  return {};
}

}  // namespace lumeno
