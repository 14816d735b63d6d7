#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace lumeno::platform {

// The file the running program was started from: an absolute path without
// links. Read it at start: once an update has replaced the file, the kernel's
// name for the running image is the old, deleted one. The error is the
// system's text.
std::expected<std::filesystem::path, std::string> running_executable();

}  // namespace lumeno::platform
