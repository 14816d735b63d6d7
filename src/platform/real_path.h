#pragma once

#include <expected>
#include <string>

namespace lumeno::platform {

// The absolute path of the entry at `path` with every link, "." and ".."
// resolved, as the system would reach it. The error is an errno value
// (ENOENT also for a link that leads nowhere, EINVAL for a NUL byte).
std::expected<std::string, int> real_path(const std::string& path);

}  // namespace lumeno::platform
