#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace lumeno {

// Far above any text a person edits; the whole file travels to the page as
// one string, so a larger one is refused rather than held in memory twice.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{256} << 20;

// The whole file as text; its bytes must be valid UTF-8 and come back
// unchanged (line ends and a byte-order mark included). Only a regular file
// is read: a pipe or a device is refused without waiting on it.
std::expected<std::string, std::string> read_file(const std::string& path);

}  // namespace lumeno
