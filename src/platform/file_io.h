#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace lumeno::platform {

// Reads the descriptor to its end. The error is an errno value.
std::expected<std::string, int> read_to_end(int fd);

// Writes every byte, going on after short writes and interruptions. The error
// is an errno value.
std::expected<void, int> write_all(int fd, std::string_view bytes);

// Creates the file (0666 less the umask) or empties it, then writes every
// byte. The error is an errno value.
std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace lumeno::platform
