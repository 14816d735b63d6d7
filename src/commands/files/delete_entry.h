#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Removes a folder (or a link to one, as the link alone) with everything below
// it, and anything else as a single file. Links are never followed below the
// path.
std::expected<void, std::string> delete_entry(const std::string& path);

}  // namespace lumeno
