#pragma once

#include <string>
#include <vector>

#include "commands/files/file_entry.h"

namespace lumeno::files {

// The listing of the folder at `path` and of every folder below it: hidden
// entries and folders named target or node_modules left out, folders first,
// then by lower-cased name. Links are listed but never entered. A folder that
// cannot be read has no children. It never fails.
std::vector<FileEntry> build_file_tree(const std::string& path);

}  // namespace lumeno::files
