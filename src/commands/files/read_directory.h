#pragma once

#include <expected>
#include <string>
#include <vector>

#include "commands/files/file_entry.h"

namespace lumeno {

// The folder at `path` as a tree (see build_file_tree). A link at `path` itself
// is followed; below it, links are listed and never entered.
std::expected<std::vector<FileEntry>, std::string> read_directory(const std::string& path);

}  // namespace lumeno
