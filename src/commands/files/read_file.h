#pragma once

#include <expected>
#include <string>

namespace lumeno {

// The whole file as text; its bytes must be valid UTF-8 and come back
// unchanged (line ends and a byte-order mark included).
std::expected<std::string, std::string> read_file(const std::string& path);

}  // namespace lumeno
