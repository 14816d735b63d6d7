#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Renames or moves a file or folder within one file system; an existing file
// at `new_path` is replaced.
std::expected<void, std::string> rename_entry(const std::string& old_path,
                                              const std::string& new_path);

}  // namespace lumeno
