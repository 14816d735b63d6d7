#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Removes a folder (or a link to one, as the link alone) with everything below
// it, and anything else as a single file. "." and ".." in the path are
// resolved by its text first, so a path through a link never names anything
// outside it; links are never followed below the entry named.
std::expected<void, std::string> delete_entry(const std::string& path);

}  // namespace lumeno
