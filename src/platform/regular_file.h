#pragma once

#include <sys/types.h>

#include <expected>
#include <string>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// The error code for an entry that exists but is no regular file (a pipe, a
// device, a socket). No errno value says that, so it has one of its own.
inline constexpr int kNotRegularFile = -1;

// os_error_text for an errno value, and "not a regular file" for
// kNotRegularFile.
std::string file_error_text(int code);

// Opens `path` (following links) with `flags` (O_CREAT and `mode` included),
// accepting only a regular file. A pipe would hold open() until a writer
// comes, and a device would give bytes without end, so neither is opened for
// real: the entry is examined first and the open never waits. A folder fails
// with EISDIR, anything else that is no regular file with kNotRegularFile.
std::expected<UniqueFd, int> open_regular_file(const std::string& path, int flags,
                                               mode_t mode = 0);

// open_regular_file for reading.
std::expected<UniqueFd, int> open_regular_file_to_read(const std::string& path);

// open_regular_file for writing, made with `mode` (less the umask) when there
// is none.
std::expected<UniqueFd, int> open_regular_file_to_write(const std::string& path, mode_t mode);

}  // namespace lumeno::platform
