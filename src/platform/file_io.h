#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// Reads the descriptor to its end. The error is an errno value.
std::expected<std::string, int> read_to_end(int fd);

// read_to_end, failing with EFBIG once more than `max_bytes` would be read.
std::expected<std::string, int> read_at_most(int fd, std::size_t max_bytes);

// What identifies one version of an open file: its inode, size and time of
// last change. A file written anew in place keeps its inode but not the rest.
struct FileVersion {
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileVersion&) const = default;
};

// The version of the open file. The error is an errno value.
std::expected<FileVersion, int> file_version(int fd);

// The version of the file at `path`, links followed. The error is an errno value.
std::expected<FileVersion, int> file_version_at(const std::string& path);

// Up to `length` bytes from `offset` on, fewer only where the file ends. The
// error is an errno value.
std::expected<std::string, int> read_part(int fd, std::uint64_t offset, std::size_t length);

// Writes every byte, going on after short writes and interruptions. The error
// is an errno value.
std::expected<void, int> write_all(int fd, std::string_view bytes);

// Cuts the open file to nothing. The error is an errno value.
std::expected<void, int> empty_file(int fd);

// Creates the file (0666 less the umask) or empties it, then writes every
// byte. The error is an errno value.
std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes);

// Removes the entry at `path` that is no folder (a link itself, not what it
// names). The error is an errno value.
std::expected<void, int> remove_file(const std::string& path);

// Creates the one folder `path` with `mode` (less the umask). The error is an
// errno value (EINVAL for a path holding a NUL byte, which the system would
// cut short and so make another folder).
std::expected<void, int> create_folder(const std::string& path, unsigned mode);

// Gives `path` (a link followed) exactly the permission bits `mode`, leaving
// an entry that has them already untouched. The error is an errno value.
std::expected<void, int> set_permissions(const std::string& path, unsigned mode);

// Opens `path` for reading as it is, whatever it is. The error is an errno
// value.
std::expected<UniqueFd, int> open_for_reading(const std::string& path);

// Where making a folder failed: the folder on the way and the errno value.
struct FolderError {
  std::filesystem::path folder;
  int error;
};

// Creates `folder` and its missing parents, new ones with `mode` (less the
// umask). A folder that exists already is fine; anything else with its name
// fails with EEXIST. An empty path is the current folder: nothing to do.
std::expected<void, FolderError> create_folders(const std::filesystem::path& folder,
                                                unsigned mode);

}  // namespace lumeno::platform
