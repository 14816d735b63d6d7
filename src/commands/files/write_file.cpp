/*
 * Hands the new contents to platform::replace_file and turns an error code into a message naming
 * the path.
 */
#include "commands/files/write_file.h"

#include <cerrno>

#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/replace_file.h"

namespace lumeno {

std::expected<void, std::string> write_file(const std::string& path, const std::string& content) {
  const auto failed = [&](int error_code) {
    return std::unexpected("Failed to write " + path + ": " + platform::file_error_text(error_code));
  };
  // Reported with the errno value for an invalid argument, so it takes the same route as a system
  // failure.
  if (platform::holds_nul(path)) return failed(EINVAL);
  if (auto replaced = platform::replace_file(path, content); !replaced) {
    return failed(replaced.error());
  }
  return {};
}

}  // namespace lumeno
