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

// The running program's process id.
int running_process_id();

// The machine's hardware name as the system gives it ("x86_64", "aarch64");
// empty when the system does not say.
std::string machine_name();

}  // namespace lumeno::platform
