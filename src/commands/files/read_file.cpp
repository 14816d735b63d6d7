/*
 * Reads a text file through a chain of checks, each failure giving one message with the path and
 * its own reason.
 */
#include "commands/files/read_file.h"

#include <cerrno>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/utf8.h"

namespace lumeno {

std::expected<std::string, std::string> read_file(const std::string& path) {
  const auto failed = [&](const std::string& reason) {
    return std::unexpected("Failed to read " + path + ": " + reason);
  };
  if (platform::holds_nul(path)) return failed(platform::os_error_text(EINVAL));
  const auto file = platform::open_regular_file_to_read(path);
  if (!file) return failed(platform::file_error_text(file.error()));
  // Reads from the descriptor already opened, so a file swapped in at the path meanwhile is not
  // picked up. The limit is 256 * 1,048,576 = 268,435,456 bytes.
  auto bytes = platform::read_at_most(file->get(), kMaxReadFileBytes);
  if (!bytes) return failed(platform::os_error_text(bytes.error()));
  if (!platform::is_valid_utf8(*bytes)) return failed("stream did not contain valid UTF-8");
  return std::move(*bytes);
}

}  // namespace lumeno
