#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Creates exactly this one folder: never its parents, and never over an
// existing entry.
std::expected<void, std::string> create_directory(const std::string& path);

}  // namespace lumeno
