#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Writes `content` as the file's whole contents, creating the file when it is
// missing; the parent folder must exist. The old contents stay intact until
// the new ones are safely on the disk. A pipe, a device or a socket at the
// path is refused.
std::expected<void, std::string> write_file(const std::string& path, const std::string& content);

}  // namespace lumeno
