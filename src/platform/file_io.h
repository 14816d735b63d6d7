#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumeno::platform {

// Reads the descriptor to its end. The error is an errno value.
std::expected<std::string, int> read_to_end(int fd);

// read_to_end, failing with EFBIG once more than `max_bytes` would be read.
std::expected<std::string, int> read_at_most(int fd, std::size_t max_bytes);

// Writes every byte, going on after short writes and interruptions. The error
// is an errno value.
std::expected<void, int> write_all(int fd, std::string_view bytes);

// Creates the file (0666 less the umask) or empties it, then writes every
// byte. The error is an errno value.
std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes);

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
