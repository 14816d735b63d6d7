#pragma once

#include <expected>
#include <string>
#include <vector>

namespace lumeno {

// The path texts of every regular file below the project folder, in walk
// order (depth first, each folder's entries in the order the system lists
// them). Hidden files are left out, and hidden, node_modules and target
// folders below the root are not entered; links are neither kept nor entered.
// Unreadable folders are skipped silently.
std::expected<std::vector<std::string>, std::string> get_project_files(
    const std::string& project_root);

}  // namespace lumeno
