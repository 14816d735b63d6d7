#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Creates the file empty, or empties an existing one. The parent folder must
// exist.
std::expected<void, std::string> create_file(const std::string& path);

}  // namespace lumeno
