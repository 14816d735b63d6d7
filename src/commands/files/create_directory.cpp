/*
 * Makes one folder with a single call and, when that fails, turns the system's error number into a
 * message that names the path.
 */
#include "commands/files/create_directory.h"

#include "platform/file_io.h"
#include "platform/os_error.h"

namespace lumeno {

std::expected<void, std::string> create_directory(const std::string& path) {
  const auto failed = [&](const std::string& reason) {
    return std::unexpected("Failed to create directory " + path + ": " + reason);
  };
  if (auto made = platform::create_folder(path, 0777); !made) {
    return failed(platform::os_error_text(made.error()));
  }
  return {};
}

}  // namespace lumeno
