/*
 * Loads a file into one string with POSIX open and read, and checks for UTF-8 only after the last
 * read, so a character split between two buffers is still judged whole.
 */
#include "commands/bibtex/read_utf8_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace lumeno::bibtex {

std::expected<std::string, std::string> read_utf8_file(const std::string& path) {
  // The system would stop at an inner NUL and open some other file.
  if (path.find('\0') != std::string::npos) {
    return std::unexpected(platform::os_error_text(EINVAL));
  }
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::unexpected(platform::last_os_error_text());

  std::string bytes;
  struct stat info {};
  // The size serves only to reserve room. The loop below reads until end of file, so a pipe, or a
  // file that grows meanwhile, needs no special case.
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    // EINTR means a signal arrived before any byte was read, so the read is simply repeated.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(platform::last_os_error_text());
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  if (!platform::is_valid_utf8(bytes)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return bytes;
}

}  // namespace lumeno::bibtex
