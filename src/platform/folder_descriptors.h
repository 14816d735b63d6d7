#pragma once

#include <expected>
#include <string>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// Writing below a folder through descriptors, so that no link anywhere on the
// way can lead a write out of it. Errors are errno values.

// Opens the folder at `path` for lookups below it; a link there is refused.
std::expected<UniqueFd, int> open_folder_refusing_link(const std::string& path);

// A second descriptor for the same open folder or file.
std::expected<UniqueFd, int> duplicate_descriptor(int fd);

// Opens the folder `name` in the open folder `parent`, making it with `mode`
// (less the umask) when it is missing; a link there is refused.
std::expected<UniqueFd, int> enter_or_make_folder(int parent, const std::string& name,
                                                  unsigned mode);

// Makes the file `name` in the open folder `parent` with `mode` (less the
// umask) and opens it for writing; an entry of that name already there fails
// with EEXIST, a link too.
std::expected<UniqueFd, int> create_new_file(int parent, const std::string& name, unsigned mode);

// Gives the open file exactly the permission bits `mode` and flushes it to
// the disk.
std::expected<void, int> set_mode_and_flush(int fd, unsigned mode);

}  // namespace lumeno::platform
